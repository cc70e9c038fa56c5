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

  // The language code ("pt" of "pt-BR") of the user's first preferred language, from the platform's
  // "AppleLanguages" setting; empty when there is none.
  static std::string preferredLanguageCode();
};

}  // namespace mirelo
