#pragma once

#include <memory>
#include <string>

namespace ioskit {

class Application;

// The application's delegate: the life-cycle callbacks. The application creates it by class name from the
// registry, as the program's entry point names it.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;

  // Returns whether launching succeeded; the application runs either way, as the platform does.
  virtual bool didFinishLaunching(Application& app) { return true; }
  virtual void didBecomeActive(Application& app) {}
  virtual void willResignActive(Application& app) {}
  virtual void didEnterBackground(Application& app) {}
  virtual void willEnterForeground(Application& app) {}
  virtual void willTerminate(Application& app) {}
  virtual void didReceiveMemoryWarning(Application& app) {}

  using Factory = std::unique_ptr<ApplicationDelegate> (*)();
  // False (and logged) for an empty name, a null factory or a name taken already.
  static bool registerClass(const std::string& name, Factory factory);
  // Null (and logged) for an unknown name.
  static std::unique_ptr<ApplicationDelegate> create(const std::string& name);
};

// A static object of this type registers T under the given name before main runs.
template <class T>
struct ApplicationDelegateRegistration {
  explicit ApplicationDelegateRegistration(const char* name) {
    ApplicationDelegate::registerClass(
        name, []() -> std::unique_ptr<ApplicationDelegate> { return std::make_unique<T>(); });
  }
};

}  // namespace ioskit
