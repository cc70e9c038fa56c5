#pragma once

#include <string>

namespace mirelo {

enum class AppLanguage {
  ENGLISH = 0,
  CHINESE,
  FRENCH,
  ITALIAN,
  GERMAN,
  SPANISH,
  DUTCH,
  RUSSIAN,
  KOREAN,
  JAPANESE,
  HUNGARIAN,
  PORTUGUESE,
  ARABIC,
  NORWEGIAN,
  POLISH,
  TURKISH,
  UKRAINIAN,
  ROMANIAN,
  BULGARIAN,
};

enum class DevicePlatform { IPHONE = 4, IPAD = 5 };

// What the engine asks of the one application object: the life-cycle hooks the game supplies and the
// platform answers the application gives.
class ApplicationProtocol {
 public:
  // Tears down the script-engine registry and then the autorelease pool stack.
  virtual ~ApplicationProtocol();

  // True to start the main loop.
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;
  virtual void setAnimationInterval(double interval) = 0;
  // Sets the GL context attributes before the OpenGL view is made; by default nothing.
  virtual void chooseGLContextAttributes() {}
  virtual AppLanguage getCurrentLanguage() = 0;
  // A language code of at most two letters.
  virtual std::string getCurrentLanguageCode() = 0;
  virtual DevicePlatform getTargetPlatform() = 0;
  virtual bool openURL(const std::string& url) = 0;
};

}  // namespace mirelo
