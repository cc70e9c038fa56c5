#include "ioskit/foundation/Bundle.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "ioskit/Log.h"
#include "ioskit/foundation/FileManager.h"
#include "ioskit/foundation/PropertyListSerialization.h"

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

// The name becomes a folder under the user's data, cache and settings folders: it must name exactly one
// folder there.
bool isUsableApplicationName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || u < 0x20 || u == 0x7f) return false;
  }
  return true;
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
  // Read once: every log line asks for the application's name, and the executable does not move while it
  // runs.
  static const std::string dir = executableDirectory();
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

PlistValue Bundle::infoDictionary() const {
  const std::string path = pathForResource(kInfoFileName, "");
  if (path.empty()) return PlistValue::dictionary();
  std::optional<PlistValue> info = PropertyListSerialization::readFile(path);
  return info && info->isDictionary() ? std::move(*info) : PlistValue::dictionary();
}

std::string Bundle::applicationName() {
  // Asked for by every log line, from any thread: the name is read once per bundle folder.
  static std::mutex mutex;
  static std::string cachedFolder;
  static std::string cachedName;
  // Reading the information may itself log (a broken file); that line carries the default name.
  thread_local bool reading = false;
  const Bundle bundle = mainBundle();
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!cachedName.empty() && cachedFolder == bundle.resourcePath()) return cachedName;
  }
  if (reading) return kDefaultApplicationName;
  reading = true;
  const PlistValue info = bundle.infoDictionary();
  const PlistValue* stored = info.find(kNameKey);
  const std::string name = stored ? stored->asString() : std::string();
  reading = false;
  const bool usable = isUsableApplicationName(name);
  {
    std::lock_guard<std::mutex> lock(mutex);
    cachedFolder = bundle.resourcePath();
    cachedName = usable ? name : kDefaultApplicationName;
  }
  if (stored && !usable) {
    log("bundle: %s of %s cannot name the application's folders; using %s", kNameKey, kInfoFileName,
        kDefaultApplicationName);
  }
  return usable ? name : kDefaultApplicationName;
}

}  // namespace ioskit
