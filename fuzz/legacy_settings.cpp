// The legacy settings file "UserDefault.xml" as the player's device may hold it: whatever its bytes, the
// migration reads what it can, every value it hands out is then stored in the user defaults, and the
// file never hands out a migrated key again (it is rewritten, removed or moved aside).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <tinyxml2.h>

#include "SettingsHome.h"
#include "ioskit/foundation/FileManager.h"
#include "ioskit/foundation/StandardDirectories.h"
#include "ioskit/foundation/UserDefaults.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/platform/UserSettings.h"

namespace {

const std::string& legacyPath() {
  static const std::string path = [] {
    mirelo::fuzz::chooseSettingsHome();
    const std::string caches = ioskit::StandardDirectories::cachesDirectory();
    ioskit::FileManager::createDirectoryAtPath(caches);
    return caches + "/UserDefault.xml";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = legacyPath();
  ioskit::UserDefaults::resetStandardUserDefaults();
  std::remove(ioskit::UserDefaults::standardUserDefaults().path().c_str());
  std::remove((path + ".corrupt").c_str());
  ioskit::UserDefaults::resetStandardUserDefaults();
  if (!ioskit::FileManager::writeAtomically(path, data, size)) return 0;

  mirelo::UserSettings* settings = mirelo::UserSettings::getInstance();
  const int sound = settings->getIntegerForKey("soundSettingKey", -12345);
  settings->setIntegerForKey("k", 3);
  const int other = settings->getIntegerForKey("a", -12345);

  // A value that came out of the file is in the user defaults now, and gone from the file.
  auto stored = ioskit::UserDefaults::standardUserDefaults().objectForKey("soundSettingKey");
  if (sound != -12345 && (!stored || stored->asInteger() != sound)) __builtin_trap();
  if (settings->getIntegerForKey("k", 0) != 3) __builtin_trap();
  if (settings->getIntegerForKey("a", -12345) != other) __builtin_trap();
  // Nothing of the key is left where the migration reads (the root's child elements): the next launch
  // would migrate such a copy over what the player has chosen since. The file's text may still spell the
  // key inside a comment or a processing instruction, which is never read.
  if (sound != -12345) {
    tinyxml2::XMLDocument left;
    // Read as the migration reads it.
    const std::string text = mirelo::FileUtils::getInstance()->readTextFile(path);
    if (!text.empty() && left.Parse(text.c_str(), text.size()) == tinyxml2::XML_SUCCESS &&
        left.RootElement() && left.RootElement()->FirstChildElement("soundSettingKey"))
      __builtin_trap();
    ioskit::UserDefaults::resetStandardUserDefaults();
    if (settings->getIntegerForKey("soundSettingKey", -12345) != sound) __builtin_trap();
  }
  std::remove(path.c_str());
  return 0;
}
