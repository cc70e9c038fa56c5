#include "mirelo/platform/Application.h"

#include <optional>

#include "ioskit/Application.h"
#include "ioskit/Device.h"
#include "ioskit/foundation/Locale.h"
#include "ioskit/foundation/PlistValue.h"
#include "ioskit/foundation/UserDefaults.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/platform/ios/MRDirectorCaller.h"

namespace mirelo {

namespace {

Application* sharedApplication = nullptr;

// Language codes in the order they are looked for, with the language each stands for.
struct LanguageEntry {
  const char* code;
  AppLanguage language;
};
constexpr LanguageEntry kLanguages[] = {
    {"zh", AppLanguage::CHINESE},   {"en", AppLanguage::ENGLISH},   {"fr", AppLanguage::FRENCH},
    {"it", AppLanguage::ITALIAN},   {"de", AppLanguage::GERMAN},    {"es", AppLanguage::SPANISH},
    {"nl", AppLanguage::DUTCH},     {"ru", AppLanguage::RUSSIAN},   {"ko", AppLanguage::KOREAN},
    {"ja", AppLanguage::JAPANESE},  {"hu", AppLanguage::HUNGARIAN}, {"pt", AppLanguage::PORTUGUESE},
    {"ar", AppLanguage::ARABIC},    {"nb", AppLanguage::NORWEGIAN}, {"pl", AppLanguage::POLISH},
    {"tr", AppLanguage::TURKISH},   {"uk", AppLanguage::UKRAINIAN}, {"ro", AppLanguage::ROMANIAN},
    {"bg", AppLanguage::BULGARIAN},
};

}  // namespace

Application::Application() {
  sharedApplication = this;
}

Application::~Application() {
  if (sharedApplication == this) sharedApplication = nullptr;
}

Application* Application::getInstance() {
  return sharedApplication;
}

int Application::run() {
  if (applicationDidFinishLaunching()) MRDirectorCaller::sharedDirectorCaller()->startMainLoop();
  return 0;
}

void Application::setAnimationInterval(double interval) {
  MRDirectorCaller::sharedDirectorCaller()->setAnimationInterval(interval);
}

std::string Application::preferredLanguageCode() {
  // The user's languages as the platform publishes them (its locale's preferred languages, unless the
  // user's settings hold a list of their own); the first one counts.
  std::optional<ioskit::PlistValue> languages =
      ioskit::UserDefaults::standardUserDefaults().objectForKey("AppleLanguages");
  if (!languages || languages->asArray().empty()) return std::string();
  return ioskit::Locale::componentsFromLocaleIdentifier(languages->asArray().front().asString()).language;
}

AppLanguage Application::getCurrentLanguage() {
  const std::string code = preferredLanguageCode();
  for (const LanguageEntry& entry : kLanguages) {
    if (code == entry.code) return entry.language;
  }
  return AppLanguage::ENGLISH;
}

std::string Application::getCurrentLanguageCode() {
  // A fresh value each call, never longer than two letters: a code of any other length (three-letter
  // codes, no preference at all) answers English.
  const std::string code = preferredLanguageCode();
  return code.size() == 2 ? code : std::string("en");
}

DevicePlatform Application::getTargetPlatform() {
  return ioskit::Device::current().userInterfaceIdiom() == ioskit::Device::Idiom::Pad
             ? DevicePlatform::IPAD
             : DevicePlatform::IPHONE;
}

bool Application::openURL(const std::string& url) {
  ioskit::Application* app = ioskit::Application::shared();
  return app ? app->openURL(url) : false;
}

}  // namespace mirelo
