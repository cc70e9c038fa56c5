#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ioskit/ApplicationDelegate.h"
#include "ioskit/InterfaceOrientation.h"
#include "ioskit/Touch.h"

namespace ioskit {

class View;
class Window;

// The one application object: its delegate, key window, status bar, the life cycle and touch delivery.
// Application::main is the program's entry: it launches (creating the delegate by class name), runs the main
// loop of the backend chosen by IOSKIT_BACKEND (sdl by default, or headless) and terminates.
class Application {
 public:
  enum class State { Inactive, Active, Background };

  // Posted through the default notification centre, with the application as sender, right after its
  // delegate heard of the same change, so that objects other than the delegate can follow the life cycle.
  static constexpr const char* kWillResignActiveNotification = "ApplicationWillResignActive";
  static constexpr const char* kDidBecomeActiveNotification = "ApplicationDidBecomeActive";
  static constexpr const char* kDidEnterBackgroundNotification = "ApplicationDidEnterBackground";
  static constexpr const char* kWillEnterForegroundNotification = "ApplicationWillEnterForeground";
  static constexpr const char* kWillTerminateNotification = "ApplicationWillTerminate";

  // Launch, run, terminate. Returns 0, or 1 when launching failed.
  static int main(int argc, char** argv, const char* delegateClassName);
  // Creates the application and its delegate, calls didFinishLaunching, becomes active (didBecomeActive) and
  // lays the key window out. False (and logged) when an application exists already, the backend cannot start
  // or the class name is unknown.
  static bool launch(const std::string& delegateClassName);
  // Runs what is posted to the main loop, terminates (willTerminate) and destroys the application and its
  // delegate; the run loop's display links are invalidated. Nothing happens without an application.
  static void shutdown();
  // The application, or null outside launch..shutdown.
  static Application* shared();

  // The main loop: one pass per display refresh until quit() (sdl: paced at 60 Hz, the window's close
  // button quits; headless: IOSKIT_FRAMES refreshes, default 600, of virtual time).
  void run();
  // Ends the main loop: run returns after the pass under way. From then on a pass stops once it has read the
  // backend's events, so a quit that comes with them (the window's close button) or between passes
  // (Headless::close) draws no further frame; what is posted to the main loop runs at shutdown.
  void quit() { quit_ = true; }
  bool isQuitting() const { return quit_; }
  // One pass: backend events, posted callbacks, layout, the clock, display links (once the application has
  // quit, the events only). Works without an application too (posted callbacks, clock and display links
  // only).
  static void refreshOnce();

  ApplicationDelegate* delegate() const { return delegate_.get(); }
  State state() const { return state_; }
  Window* keyWindow() const { return keyWindow_; }

  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
  InterfaceOrientation statusBarOrientation() const { return statusBarOrientation_; }
  // The orientations the application declares it supports; landscape by default.
  unsigned declaredOrientations() const { return declaredOrientations_; }
  void setDeclaredOrientations(unsigned mask) { declaredOrientations_ = mask; }

  // Turns the interface when the root view controller allows it (asked as the system version requires):
  // the status bar turns, screen, window and root view take the new shape, and the controller hears
  // didRotateFromInterfaceOrientation. Returns whether the interface now has that orientation.
  bool rotateTo(InterfaceOrientation orientation);

  // Opens an absolute URL (URL::withString: scheme ':' rest; no spaces or control characters) as the
  // desktop would. Every URL
  // accepted is recorded; it is handed to xdg-open (spawned with an argument vector, never through a shell)
  // only when IOSKIT_OPEN_URLS=1. False for anything else, or when the hand-over fails.
  bool openURL(const std::string& url);
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  static bool isOpenableURL(const std::string& url);

  // Life-cycle transitions, from the backends (window focus) and the headless API. Each returns false when
  // it does not apply in the current state (a second background, a foreground while active).
  bool enterBackground();
  bool enterForeground();
  void receiveMemoryWarning();

  // Delivers one batch of touches of one phase; locations are in window points. A began for a finger that
  // is down already, and any other phase for a finger that is not, is ignored. A view without multiple
  // touch gets only the first of simultaneous touches; the rest are ignored for their whole life. No touch
  // begins while the application is in the background.
  void dispatchTouches(TouchPhase phase, const std::vector<TouchSample>& samples);
  // Cancels every live touch (focus loss, background).
  void cancelAllTouches();
  size_t liveTouchCount() const { return touches_.size(); }

  // Lays out the key window's views that need it.
  void layoutIfNeeded();

  // Called by views and windows.
  void setKeyWindow(Window* window) { keyWindow_ = window; }
  void viewWillDisappear(View* view);
  void windowWillDisappear(Window* window);

 private:
  struct LiveTouch {
    std::unique_ptr<Touch> touch;
    bool ignored = false;  // refused at began: later phases are dropped too
  };

  static constexpr int kPostedRoundsAtTermination = 4;

  Application() = default;
  void post(const char* name);
  void deliver(TouchPhase phase, const std::vector<Touch*>& touches);

  std::unique_ptr<ApplicationDelegate> delegate_;
  State state_ = State::Inactive;
  Window* keyWindow_ = nullptr;
  bool statusBarHidden_ = false;
  InterfaceOrientation statusBarOrientation_ = InterfaceOrientation::LandscapeRight;
  unsigned declaredOrientations_ = kOrientationMaskLandscape;
  bool quit_ = false;
  std::vector<std::string> openedURLs_;
  std::map<long, LiveTouch> touches_;
  // The batch being delivered, whose finished touches are no longer in touches_.
  std::vector<Touch*> inFlight_;
};

}  // namespace ioskit
