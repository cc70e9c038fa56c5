// The application object's platform answers: language from the user's preferences, device idiom.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ioskit/Device.h"
#include "ioskit/foundation/PlistValue.h"
#include "ioskit/foundation/UserDefaults.h"
#include "mirelo/platform/Application.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace mirelo {
namespace {

class TestApp : public Application {
 public:
  bool applicationDidFinishLaunching() override { return false; }
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}
};

// The platform's preferred languages for one test: its own list (IOSKIT_LANGUAGES) and LANG, with the
// settings in a folder of the test's own.
class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override { ioskit::UserDefaults::resetStandardUserDefaults(); }
  void TearDown() override { ioskit::UserDefaults::resetStandardUserDefaults(); }
  support::TempFolder folder_;
  support::ScopedEnv config_{"XDG_CONFIG_HOME", folder_.path()};
  TestApp app_;
};

TEST_F(LanguageTest, FirstPreferredLanguageOfThePlatformGivesTheLanguageAndATwoLetterCode) {
  const struct {
    const char* languages;  // IOSKIT_LANGUAGES, or null for none
    const char* lang;       // LANG, or null for none
    AppLanguage expected;
    const char* code;
  } cases[] = {
      {"pt-BR,en", nullptr, AppLanguage::PORTUGUESE, "pt"},
      {"zh-Hans", "de_DE.UTF-8", AppLanguage::CHINESE, "zh"},  // the platform's own list comes first
      {"fr-FR", "C.UTF-8", AppLanguage::FRENCH, "fr"},
      {nullptr, "sv_SE.UTF-8", AppLanguage::ENGLISH, "sv"},  // unlisted: English, its own code
      {nullptr, "nb_NO.UTF-8", AppLanguage::NORWEGIAN, "nb"},
      {nullptr, "haw_US.UTF-8", AppLanguage::ENGLISH, "en"},  // three letters: never more than two
      {nullptr, "C", AppLanguage::ENGLISH, "en"},
      {nullptr, nullptr, AppLanguage::ENGLISH, "en"},  // no preference at all
      {"", "de_DE", AppLanguage::GERMAN, "de"},        // an empty list is skipped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.languages ? c.languages : "-") << " " << (c.lang ? c.lang : "-"));
    support::ScopedEnv languages("IOSKIT_LANGUAGES",
                                 c.languages ? std::optional<std::string>(c.languages) : std::nullopt);
    support::ScopedEnv lang("LANG", c.lang ? std::optional<std::string>(c.lang) : std::nullopt);
    ioskit::UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(app_.getCurrentLanguage(), c.expected);
    EXPECT_EQ(app_.getCurrentLanguageCode(), c.code);
  }
}

TEST_F(LanguageTest, ALanguageListStoredInTheSettingsOverridesThePlatformsAndABrokenOneIsIgnored) {
  support::ScopedEnv languages("IOSKIT_LANGUAGES", "de-DE");
  ioskit::UserDefaults& defaults = ioskit::UserDefaults::standardUserDefaults();
  defaults.setObject("AppleLanguages", ioskit::PlistValue::array({ioskit::PlistValue::string("ja-JP")}));
  EXPECT_EQ(app_.getCurrentLanguage(), AppLanguage::JAPANESE);
  for (const ioskit::PlistValue& broken : {ioskit::PlistValue::array(), ioskit::PlistValue::integer(3),
                                           ioskit::PlistValue::array({ioskit::PlistValue::integer(1)})}) {
    defaults.setObject("AppleLanguages", broken);
    EXPECT_EQ(app_.getCurrentLanguage(), AppLanguage::ENGLISH);
    EXPECT_EQ(app_.getCurrentLanguageCode(), "en");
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
