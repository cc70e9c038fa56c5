#include "mirelo/platform/Application.h"

#include <cctype>
#include <cstdlib>

#include "ioskit/Application.h"
#include "ioskit/Device.h"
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

std::string Application::languageCodeOf(const std::string& localeIdentifier) {
  std::string code;
  for (char c : localeIdentifier) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return code;
}

std::string Application::preferredLanguageIdentifier() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string text = value;
    // LANGUAGE is a colon-separated list of preferences: the first one counts.
    const size_t colon = text.find(':');
    if (colon != std::string::npos) text.resize(colon);
    if (text.empty() || text == "C" || text == "POSIX") continue;
    return text;
  }
  return std::string();
}

AppLanguage Application::getCurrentLanguage() {
  const std::string code = languageCodeOf(preferredLanguageIdentifier());
  for (const LanguageEntry& entry : kLanguages) {
    if (code == entry.code) return entry.language;
  }
  return AppLanguage::ENGLISH;
}

std::string Application::getCurrentLanguageCode() {
  // A fresh value each call, never longer than two letters: a code of any other length (three-letter
  // codes, no preference at all) answers English.
  const std::string code = languageCodeOf(preferredLanguageIdentifier());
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
