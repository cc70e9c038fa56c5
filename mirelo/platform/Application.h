#pragma once

#include <string>

#include "mirelo/platform/ApplicationProtocol.h"

namespace mirelo {

// The engine's application object; the game's application delegate is its one subclass and one instance.
class Application : public ApplicationProtocol {
 public:
  Application();
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The one application object, or null; never creates one.
  static Application* getInstance();

  // Runs the game's launch; when it asks for the main loop, starts the display-link driver. Returns 0.
  int run();

  // Hands the interval to the display-link driver.
  void setAnimationInterval(double interval) override;
  AppLanguage getCurrentLanguage() override;
  std::string getCurrentLanguageCode() override;
  DevicePlatform getTargetPlatform() override;
  bool openURL(const std::string& url) override;
  virtual void applicationScreenSizeChanged(int width, int height) {}

  // The language code of a locale identifier ("pt-BR" -> "pt", "zh-Hans" -> "zh"): its leading letters
  // up to the first separator, lower-cased; empty when there are none.
  static std::string languageCodeOf(const std::string& localeIdentifier);
  // The user's first preferred language identifier (from LANGUAGE, LC_ALL, LC_MESSAGES or LANG), or empty.
  static std::string preferredLanguageIdentifier();
};

}  // namespace mirelo
