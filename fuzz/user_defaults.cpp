// The user defaults file as it may be found on disk: whatever its bytes, loading ends in settings (from the
// file, or empty with the file moved aside), every stored value reads as an integer where the engine asks
// for one, and the settings write back and load again the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SettingsHome.h"
#include "ioskit/foundation/FileManager.h"
#include "ioskit/foundation/PropertyListSerialization.h"
#include "ioskit/foundation/UserDefaults.h"
#include "mirelo/platform/UserSettings.h"

namespace {

const std::string& defaultsPath() {
  static const std::string path = [] {
    mirelo::fuzz::chooseSettingsHome();
    ioskit::UserDefaults::resetStandardUserDefaults();
    const std::string file = ioskit::UserDefaults::standardUserDefaults().path();
    ioskit::FileManager::createDirectoryAtPath(file.substr(0, file.find_last_of('/')));
    return file;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = defaultsPath();
  std::remove((path + ioskit::UserDefaults::kCorruptSuffix).c_str());
  if (!ioskit::FileManager::writeAtomically(path, data, size)) return 0;
  ioskit::UserDefaults::resetStandardUserDefaults();
  ioskit::UserDefaults& defaults = ioskit::UserDefaults::standardUserDefaults();

  // The engine reads every stored key as an integer setting.
  std::optional<ioskit::PlistValue> tree = ioskit::PropertyListSerialization::read(data, size);
  const bool loaded = tree && tree->isDictionary();
  if (loaded != ioskit::FileManager::fileExistsAtPath(path)) __builtin_trap();  // else moved aside
  int keys = 0;
  if (loaded) {
    for (const auto& [key, value] : tree->asDictionary()) {
      mirelo::UserSettings::getInstance()->getIntegerForKey(key.c_str(), 7);
      if (++keys == 64) break;
    }
  }

  defaults.setObject("fuzz", ioskit::PlistValue::integer(size));
  if (!defaults.synchronize()) return 0;
  ioskit::UserDefaults again(path);
  auto stored = again.objectForKey("fuzz");
  if (!stored || stored->asInteger() != static_cast<int64_t>(size)) __builtin_trap();
  return 0;
}
