// The application object's platform answers: language from the user's preferences, device idiom.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ioskit/Device.h"
#include "mirelo/platform/Application.h"

namespace mirelo {
namespace {

class TestApp : public Application {
 public:
  bool applicationDidFinishLaunching() override { return false; }
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}
};

// Sets the locale variables for one test and puts them back afterwards.
class LanguageTest : public ::testing::Test {
 protected:
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }
  std::vector<std::optional<std::string>> saved_;
  TestApp app_;
};

TEST_F(LanguageTest, FirstPreferredLanguageGivesTheLanguageAndATwoLetterCode) {
  const struct {
    const char* language;  // LANGUAGE, or null for none
    const char* lang;      // LANG, or null for none
    AppLanguage expected;
    const char* code;
  } cases[] = {
      {"pt_BR:en", nullptr, AppLanguage::PORTUGUESE, "pt"},
      {nullptr, "zh_CN.UTF-8", AppLanguage::CHINESE, "zh"},
      {nullptr, "sv_SE.UTF-8", AppLanguage::ENGLISH, "sv"},  // unlisted: English, its own code
      {nullptr, "nb_NO.UTF-8", AppLanguage::NORWEGIAN, "nb"},
      {nullptr, "haw_US.UTF-8", AppLanguage::ENGLISH, "en"},  // three letters: never more than two
      {nullptr, "C", AppLanguage::ENGLISH, "en"},
      {nullptr, nullptr, AppLanguage::ENGLISH, "en"},  // no preference at all
      {"", "de_DE", AppLanguage::GERMAN, "de"},        // an empty list is skipped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.language ? c.language : "-") << " " << (c.lang ? c.lang : "-"));
    c.language ? setenv("LANGUAGE", c.language, 1) : unsetenv("LANGUAGE");
    c.lang ? setenv("LANG", c.lang, 1) : unsetenv("LANG");
    EXPECT_EQ(app_.getCurrentLanguage(), c.expected);
    EXPECT_EQ(app_.getCurrentLanguageCode(), c.code);
  }
}

TEST_F(LanguageTest, TargetPlatformFollowsTheIdiom) {
  ioskit::Device& device = ioskit::Device::current();
  device.setUserInterfaceIdiom(ioskit::Device::Idiom::Pad);
  EXPECT_EQ(app_.getTargetPlatform(), DevicePlatform::IPAD);
  device.setUserInterfaceIdiom(ioskit::Device::Idiom::Phone);
  EXPECT_EQ(app_.getTargetPlatform(), DevicePlatform::IPHONE);
  device.reload();
  EXPECT_EQ(Application::getInstance(), &app_);
}

}  // namespace
}  // namespace mirelo
