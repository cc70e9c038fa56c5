#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace ioskit {

class RunLoop;

enum class RunLoopMode { Default, Common };

// Calls its callback on the main run loop once every frameInterval display refreshes (60 Hz). As on the
// platform, a run loop it was added to keeps it alive until invalidate(), so dropping the last handle does
// not stop it; invalidate() inside its own callback is safe and takes effect at once.
class DisplayLink : public std::enable_shared_from_this<DisplayLink> {
 public:
  using Callback = std::function<void(DisplayLink&)>;

  static std::shared_ptr<DisplayLink> create(Callback callback);

  // 1 or more; 0 and negative values are refused (logged, the interval stays as it was).
  bool setFrameInterval(int interval);
  int frameInterval() const { return frameInterval_; }

  void addToRunLoop(RunLoop& runLoop, RunLoopMode mode = RunLoopMode::Default);
  void invalidate();
  bool isValid() const { return valid_; }
  bool isScheduled() const { return runLoop_ != nullptr; }

  void setPaused(bool paused) { paused_ = paused; }
  bool isPaused() const { return paused_; }

  // Time of the refresh that fired the current callback, and the refresh period.
  double timestamp() const { return timestamp_; }
  double duration() const;

 private:
  friend class RunLoop;
  explicit DisplayLink(Callback callback) : callback_(std::move(callback)) {}
  // Called by the run loop at every refresh; fires when the interval is reached.
  void refresh(double timestamp);

  Callback callback_;
  int frameInterval_ = 1;
  int refreshesSinceFire_ = 0;
  bool valid_ = true;
  bool paused_ = false;
  double timestamp_ = 0;
  RunLoop* runLoop_ = nullptr;
};

}  // namespace ioskit
