#include "ioskit/foundation/Bundle.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <utility>

#include "ioskit/foundation/FileManager.h"

namespace ioskit {

namespace {

std::string executableDirectory() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool isContainedRelativePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

Bundle Bundle::mainBundle() {
  const char* env = std::getenv("IOSKIT_BUNDLE");
  if (env && *env) return Bundle(env);
  std::string dir = executableDirectory();
  return Bundle(dir == "/" ? "/bundle" : dir + "/bundle");
}

Bundle::Bundle(std::string resourcePath) : resourcePath_(std::move(resourcePath)) {
  while (resourcePath_.size() > 1 && resourcePath_.back() == '/') resourcePath_.pop_back();
}

std::string Bundle::pathForResource(const std::string& file, const std::string& directory) const {
  if (file.empty() || !isContainedRelativePath(file) || !isContainedRelativePath(directory)) return "";
  std::string path = resourcePath_;
  if (path != "/") path += '/';
  if (!directory.empty()) {
    path += directory;
    if (path.back() != '/') path += '/';
  }
  path += file;
  return FileManager::fileExistsAtPath(path) ? path : "";
}

}  // namespace ioskit
