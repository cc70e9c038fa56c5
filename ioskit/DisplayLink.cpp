/*
 * A refresh-driven timer: the run loop calls refresh at every display refresh, and the link counts
 * those refreshes and fires its callback every frameInterval of them, after recording that
 * refresh's timestamp.
 */
#include "ioskit/DisplayLink.h"

#include "ioskit/Clock.h"
#include "ioskit/Log.h"
#include "ioskit/RunLoop.h"

namespace ioskit {

std::shared_ptr<DisplayLink> DisplayLink::create(Callback callback) {
  return std::shared_ptr<DisplayLink>(new DisplayLink(std::move(callback)));
}

bool DisplayLink::setFrameInterval(int interval) {
  if (interval < 1) {
    log("DisplayLink: frame interval %d refused; it stays %d", interval, frameInterval_);
    return false;
  }
  frameInterval_ = interval;
  return true;
}

double DisplayLink::duration() const {
  return Clock::kRefreshInterval;
}

void DisplayLink::addToRunLoop(RunLoop& runLoop, RunLoopMode) {
  // Adding twice, or after invalidate, does nothing. The counter is reset so that the first fire
  // comes frameInterval refreshes after scheduling.
  if (!valid_ || runLoop_) return;
  runLoop_ = &runLoop;
  refreshesSinceFire_ = 0;
  runLoop.add(shared_from_this());
}

void DisplayLink::invalidate() {
  if (!valid_) return;
  valid_ = false;
  if (RunLoop* runLoop = runLoop_) {
    runLoop_ = nullptr;
    runLoop->remove(this);  // may drop the last reference: nothing of this object is touched after it
  }
}

void DisplayLink::refresh(double timestamp) {
  if (!valid_ || paused_) return;
  // With an interval of 3 the counter goes 1, 2, 3 and fires, so refreshes 3, 6, 9 fire. Refreshes
  // while paused are not counted.
  if (++refreshesSinceFire_ < frameInterval_) return;
  refreshesSinceFire_ = 0;
  timestamp_ = timestamp;
  if (callback_) callback_(*this);
}

}  // namespace ioskit
