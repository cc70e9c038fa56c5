#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "ioskit/foundation/FileManager.h"
#include "ioskit/foundation/UserDefaults.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/platform/UserSettings.h"
#include "tests/support/TempFolder.h"

using ioskit::PlistValue;
using ioskit::UserDefaults;
using mirelo::UserSettings;

namespace {

// The legacy file's place is fixed once per process, so this executable's settings folders are chosen
// before any test runs.
const support::TempFolder& settingsHome() {
  static support::TempFolder folder;
  return folder;
}
const bool kFoldersChosen = [] {
  ::setenv("XDG_CACHE_HOME", settingsHome().file("cache").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", settingsHome().file("config").c_str(), 1);
  return true;
}();

const std::string& legacyPath() {
  static const std::string path = settingsHome().file("cache/pelvarin/UserDefault.xml");
  return path;
}
const std::string& defaultsPath() {
  static const std::string path = settingsHome().file("config/pelvarin/UserDefaults.plist");
  return path;
}

class UserSettingsTest : public ::testing::Test {
 protected:
  UserSettingsTest() {
    EXPECT_TRUE(kFoldersChosen);
    std::remove(legacyPath().c_str());
    std::remove(defaultsPath().c_str());
    UserDefaults::resetStandardUserDefaults();
    settings_ = UserSettings::getInstance();
  }
  ~UserSettingsTest() override { UserDefaults::resetStandardUserDefaults(); }

  void writeLegacy(const std::string& body) {
    ASSERT_TRUE(ioskit::FileManager::createDirectoryAtPath(settingsHome().file("cache/pelvarin")));
    ASSERT_TRUE(ioskit::FileManager::writeAtomically(legacyPath(), body.data(), body.size()));
  }
  std::string legacyText() { return mirelo::FileUtils::getInstance()->readTextFile(legacyPath()); }
  // What a later run of the program would see.
  void restart() { UserDefaults::resetStandardUserDefaults(); }

  UserSettings* settings_ = nullptr;
};

TEST_F(UserSettingsTest, WithoutLegacyFileValuesComeFromTheUserDefaults) {
  EXPECT_EQ(settings_->getIntegerForKey("soundSettingKey"), 0);
  EXPECT_EQ(settings_->getIntegerForKey("soundSettingKey", 5), 5);
  settings_->setIntegerForKey("soundSettingKey", 1);
  EXPECT_EQ(settings_->getIntegerForKey("soundSettingKey", 5), 1);
  settings_->flush();
  settings_->setIntegerForKey("unflushed", 8);
  restart();
  EXPECT_EQ(settings_->getIntegerForKey("soundSettingKey", 5), 1);
  EXPECT_EQ(settings_->getIntegerForKey("unflushed", -1), -1);
  // A stored value of another kind still reads as an integer where it can.
  UserDefaults::standardUserDefaults().setObject("text", PlistValue::string("42"));
  UserDefaults::standardUserDefaults().setObject("list", PlistValue::array());
  EXPECT_EQ(settings_->getIntegerForKey("text"), 42);
  EXPECT_EQ(settings_->getIntegerForKey("list", 3), 3);
  // A null key has nothing stored under it.
  EXPECT_EQ(settings_->getIntegerForKey(nullptr, 4), 4);
  settings_->setIntegerForKey(nullptr, 4);
}

TEST_F(UserSettingsTest, LegacyValuesMoveIntoTheUserDefaultsOneByOne) {
  writeLegacy(
      "<?xml version=\"1.0\"?>\n<userDefaultRoot>\n"
      "<soundSettingKey>2</soundSettingKey>\n<other>7</other>\n</userDefaultRoot>\n");
  EXPECT_EQ(settings_->getIntegerForKey("soundSettingKey"), 2);
  // Stored, on disk, and gone from the legacy file; the other key waits there untouched.
  restart();
  EXPECT_EQ(UserDefaults::standardUserDefaults().objectForKey("soundSettingKey")->asInteger(), 2);
  EXPECT_EQ(legacyText().find("soundSettingKey"), std::string::npos);
  EXPECT_NE(legacyText().find("<other>7</other>"), std::string::npos);
  EXPECT_EQ(settings_->getIntegerForKey("soundSettingKey"), 2);

  // Writing a key also takes it out of the legacy file, and its new value wins.
  settings_->setIntegerForKey("other", 9);
  EXPECT_EQ(legacyText().find("other"), std::string::npos);
  // The file is empty of keys now and goes at the next access.
  EXPECT_TRUE(ioskit::FileManager::fileExistsAtPath(legacyPath()));
  EXPECT_EQ(settings_->getIntegerForKey("other"), 9);
  EXPECT_FALSE(ioskit::FileManager::fileExistsAtPath(legacyPath()));
}

TEST_F(UserSettingsTest, LegacyEntriesOfEveryShape) {
  struct Case {
    const char* what;
    const char* element;
    int expected;
  };
  const Case cases[] = {
      {"not a number", "<k>abc</k>", 0},
      {"blanks and sign", "<k>  -12</k>", -12},
      {"too large for an int", "<k>99999999999</k>", 2147483647},
      {"comment first", "<k><!-- note -->5</k>", 0},
      {"element first", "<k><inner>6</inner></k>", 0},
      // The first copy is the one read; no copy, empty ones included, may stay behind: it would be
      // migrated at a later launch, over what the player has chosen since.
      {"three copies", "<k>5</k><keep>1</keep><k>6</k><k/>", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    std::remove(defaultsPath().c_str());
    writeLegacy(std::string("<root>") + c.element + "<keep>1</keep></root>");
    EXPECT_EQ(settings_->getIntegerForKey("k", 77), c.expected);
    EXPECT_EQ(legacyText().find("<k>"), std::string::npos) << legacyText();
    EXPECT_EQ(legacyText().find("<k/>"), std::string::npos) << legacyText();
    restart();
    EXPECT_EQ(settings_->getIntegerForKey("k", 77), c.expected);  // migrated, and flushed
  }
  // An empty element is dropped from the file and the user defaults answer.
  restart();
  std::remove(defaultsPath().c_str());
  writeLegacy("<root><k/><keep>1</keep></root>");
  EXPECT_EQ(settings_->getIntegerForKey("k", 77), 77);
  EXPECT_EQ(legacyText().find("<k/>"), std::string::npos);
  EXPECT_NE(legacyText().find("<keep>"), std::string::npos);
}

// An unusable legacy file is logged once, at the first failed migration, and moved aside, beside the copies
// moved aside before; the settings go on from the user defaults. Where it cannot be moved it is still not
// read again.
TEST_F(UserSettingsTest, AnUnusableLegacyFileIsMovedAsideAfterOneFailedMigration) {
  const std::string aside = legacyPath() + ".corrupt";
  struct Case {
    const char* body;
    const char* logged;
    std::string movedTo;
  };
  const Case cases[] = {{"", "can not read xml file", aside},
                        {"no xml here", "read root node error", aside + ".1"},
                        {"<root><k>1</k>", "read root node error", aside + ".2"},
                        {"<?xml version=\"1.0\"?>", "read root node error", aside + ".3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    restart();
    std::remove(defaultsPath().c_str());
    writeLegacy(c.body);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(settings_->getIntegerForKey("k", 3), 3);
    settings_->setIntegerForKey("k", 4);
    EXPECT_EQ(settings_->getIntegerForKey("k", 3), 4);
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged.find(c.logged), logged.rfind(c.logged)) << logged;
    EXPECT_NE(logged.find("moved aside to " + c.movedTo + "\n"), std::string::npos) << logged;
    EXPECT_FALSE(ioskit::FileManager::fileExistsAtPath(legacyPath()));
  }
  for (const Case& c : cases) EXPECT_EQ(mirelo::FileUtils::getInstance()->readTextFile(c.movedTo), c.body);

  // Every name for a copy taken: the file stays where it is, but is read only once.
  for (unsigned copy = 4; copy < ioskit::FileManager::kMaxCorruptCopies; ++copy)
    ASSERT_TRUE(ioskit::FileManager::createDirectoryAtPath(aside + "." + std::to_string(copy)));
  restart();
  writeLegacy("no xml here");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(settings_->getIntegerForKey("k", 3), 3);
  settings_->setIntegerForKey("k", 5);
  EXPECT_EQ(settings_->getIntegerForKey("k", 3), 5);
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(logged.find("read root node error"), logged.rfind("read root node error")) << logged;
  EXPECT_NE(logged.find("cannot be moved aside"), std::string::npos) << logged;
  EXPECT_TRUE(ioskit::FileManager::fileExistsAtPath(legacyPath()));
  // A new legacy file in its place is read again.
  writeLegacy("<root><k>6</k></root>");
  EXPECT_EQ(settings_->getIntegerForKey("k", 3), 6);
}

TEST_F(UserSettingsTest, ALegacyFileWithoutKeysIsRemoved) {
  // A root without children makes the file obsolete.
  writeLegacy("<root/>");
  EXPECT_EQ(settings_->getIntegerForKey("k", 3), 3);
  EXPECT_FALSE(ioskit::FileManager::fileExistsAtPath(legacyPath()));
}

TEST_F(UserSettingsTest, ACrashDuringFlushKeepsTheFlushedValue) {
  settings_->setIntegerForKey("soundSettingKey", 1);
  settings_->flush();
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Files may not grow past 64 bytes in the child, so it dies in the middle of writing.
    struct rlimit limit = {64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    settings_->setIntegerForKey("soundSettingKey", 0);
    settings_->flush();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
  restart();
  EXPECT_EQ(settings_->getIntegerForKey("soundSettingKey", -1), 1);
}

}  // namespace
