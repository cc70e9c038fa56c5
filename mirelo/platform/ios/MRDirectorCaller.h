#pragma once

#include <memory>

namespace ioskit {
class DisplayLink;
}

namespace mirelo {

// Drives the director: a display link on the main run loop calls the main loop once every `interval`
// display refreshes.
class MRDirectorCaller {
 public:
  static MRDirectorCaller* sharedDirectorCaller();
  // Stops the loop and deletes the shared instance.
  static void destroy();

  // Replaces any display link with a new one at the current interval.
  void startMainLoop();
  void stopMainLoop();
  // Refreshes per main-loop call: seconds x 60, truncated, and never below 1 (a display link cannot fire
  // more often than the display refreshes).
  void setAnimationInterval(double seconds);
  // The display link's callback: makes the view's context current and runs the main loop.
  void doCaller();

  int getInterval() const { return interval_; }
  void setInterval(int interval) { interval_ = interval; }
  const std::shared_ptr<ioskit::DisplayLink>& getDisplayLink() const { return displayLink_; }

 private:
  MRDirectorCaller() = default;
  ~MRDirectorCaller();

  std::shared_ptr<ioskit::DisplayLink> displayLink_;
  int interval_ = 1;
};

}  // namespace mirelo
