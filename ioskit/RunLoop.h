#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ioskit {

class DisplayLink;

// The main thread's run loop: a queue of callbacks that any thread may post to, and the display links.
// One pass (refresh) runs the posted callbacks, then fires the display links whose interval is reached.
class RunLoop {
 public:
  static RunLoop& main();
  // There is one thread of the application; its run loop is the main one.
  static RunLoop& current() { return main(); }

  // Thread-safe. Callbacks run on the main thread in the order posted; those posted while the queue is
  // being run wait for the next pass.
  void post(std::function<void()> callback);
  // Runs what is queued now; returns how many ran.
  size_t runPosted();

  // One display refresh at the given time: every display link scheduled before this pass is offered it.
  void fireDisplayLinks(double timestamp);
  uint64_t refreshCount() const { return refreshCount_; }

  size_t displayLinkCount() const { return links_.size(); }
  std::vector<std::shared_ptr<DisplayLink>> displayLinks() const { return links_; }

  // Invalidates every display link and drops the queue (the application's shutdown).
  void reset();

 private:
  friend class DisplayLink;
  void add(std::shared_ptr<DisplayLink> link);
  void remove(DisplayLink* link);

  std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
  std::vector<std::shared_ptr<DisplayLink>> links_;
  uint64_t refreshCount_ = 0;
};

}  // namespace ioskit
