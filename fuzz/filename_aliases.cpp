// The filename-lookup dictionary ("metadata"/"version" 1, "filenames"): whatever the bytes, loading it
// installs a name map or nothing, and every name then resolves to nothing or to a file that exists.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ioskit/foundation/FileManager.h"
#include "mirelo/platform/FileUtils.h"

namespace {

const std::string& folder() {
  static const std::string path = [] {
    char pattern[] = "/tmp/fuzz-aliases-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    const std::string dir = pattern;
    FILE* f = std::fopen((dir + "/present.png").c_str(), "wb");
    if (f != nullptr) std::fclose(f);
    return dir;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string lookup = folder() + "/lookup.plist";
  FILE* f = std::fopen(lookup.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  mirelo::FileUtils* files = mirelo::FileUtils::getInstance();
  files->setFilenameAliases({});
  files->setSearchPaths({folder()});
  files->loadFilenameAliases(lookup);
  for (const char* name : {"a.png", "present.png", "sheet.plist", "../present.png", "", "/etc/passwd"}) {
    const std::string path = files->resolvePath(name);
    if (!path.empty() && name[0] != '/' && !ioskit::FileManager::fileExistsAtPath(path)) __builtin_trap();
  }
  files->setFilenameAliases({});
  unlink(lookup.c_str());
  return 0;
}
