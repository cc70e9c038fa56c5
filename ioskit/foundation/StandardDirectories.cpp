/*
 * Resolves the home directory and three per-application folders. The home comes from an absolute
 * HOME, else the password database, else a folder under /tmp named for the application and user
 * id. Each application folder is the application name under an absolute XDG variable or else a
 * fixed path in the home, and its creation is attempted on every call.
 */
#include "ioskit/foundation/StandardDirectories.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "ioskit/Log.h"
#include "ioskit/foundation/Bundle.h"
#include "ioskit/foundation/FileManager.h"

namespace ioskit {

namespace {

std::string homeFromPasswordDatabase() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when no limit is set, and a fixed 16384-byte buffer is used then.
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd pw;
  struct passwd* result = nullptr;
  // getpwuid_r writes the entry into buf, so pw_dir points into buf and is copied into a string
  // before buf goes away.
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) != 0 || !result || !result->pw_dir ||
      result->pw_dir[0] != '/') {
    return "";
  }
  return result->pw_dir;
}

// The XDG base directories must be absolute; a relative value is ignored, as the XDG base-directory
// rules require.
std::string applicationFolder(const char* xdgVariable, const char* homeRelative) {
  std::string base;
  const char* xdg = std::getenv(xdgVariable);
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    base = StandardDirectories::homeDirectory() + "/" + homeRelative;
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string folder = base + "/" + Bundle::applicationName();
  // A failed creation is only logged, and the path is returned anyway.
  if (!FileManager::createDirectoryAtPath(folder)) log("cannot create folder %s", folder.c_str());
  return folder;
}

}  // namespace

std::string StandardDirectories::homeDirectory() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  std::string fromDatabase = homeFromPasswordDatabase();
  if (!fromDatabase.empty()) return fromDatabase;
  return "/tmp/" + Bundle::applicationName() + "-home-" + std::to_string(::getuid());
}

std::string StandardDirectories::documentsDirectory() {
  return applicationFolder("XDG_DATA_HOME", ".local/share");
}
std::string StandardDirectories::cachesDirectory() {
  return applicationFolder("XDG_CACHE_HOME", ".cache");
}
std::string StandardDirectories::preferencesDirectory() {
  return applicationFolder("XDG_CONFIG_HOME", ".config");
}

}  // namespace ioskit
