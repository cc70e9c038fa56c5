/*
 * Each manager keeps its interval, run loop and handler in a shared State. A process-wide list
 * holds weak references to these States, so the static deliverSample can reach every live manager.
 * A sample becomes one task on each active manager's run loop. That task checks again that the
 * manager still exists and is still active before it calls the handler, so a stop or destruction
 * between arrival and delivery drops the sample.
 */
#include "ioskit/MotionManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ioskit/Clock.h"
#include "ioskit/Log.h"
#include "ioskit/RunLoop.h"
#include "ioskit/backend/Backend.h"

namespace ioskit {

struct MotionManager::State {
  double interval = 0.01;
  bool active = false;
  RunLoop* queue = nullptr;
  Handler handler;
};

namespace {
// Managers are few; a sample walks them all. Weak references: a manager that is gone is skipped.
std::vector<std::weak_ptr<void>>& managers() {
  static std::vector<std::weak_ptr<void>> list;
  return list;
}
}  // namespace

MotionManager::MotionManager() : state_(std::make_shared<State>()) {
  auto& list = managers();
  // Expired entries are purged on each construction, so the list does not grow with destroyed
  // managers.
  list.erase(std::remove_if(list.begin(), list.end(), [](auto& w) { return w.expired(); }), list.end());
  list.push_back(state_);
}

MotionManager::~MotionManager() {
  stopAccelerometerUpdates();
}

double MotionManager::accelerometerUpdateInterval() const {
  return state_->interval;
}

void MotionManager::setAccelerometerUpdateInterval(double seconds) {
  // NaN, infinities, zero and negatives are refused; the previous interval stays.
  if (!std::isfinite(seconds) || seconds <= 0) {
    log("MotionManager: update interval %g s refused", seconds);
    return;
  }
  state_->interval = seconds;
}

bool MotionManager::isAccelerometerAvailable() const {
  return Backend::configuredKind() == Backend::Kind::Headless;
}

bool MotionManager::isAccelerometerActive() const {
  return state_->active;
}

void MotionManager::startAccelerometerUpdates(RunLoop& queue, Handler handler) {
  state_->queue = &queue;
  state_->handler = std::move(handler);
  // Starting with an empty handler leaves the manager inactive, and deliverSample skips it.
  state_->active = static_cast<bool>(state_->handler);
}

void MotionManager::stopAccelerometerUpdates() {
  state_->active = false;
  state_->handler = nullptr;
}

void MotionManager::deliverSample(double x, double y, double z) {
  AccelerometerData data{x, y, z, Clock::now()};
  for (auto& weak : managers()) {
    // The cast back to State is sound because the constructor pushes only State pointers into the
    // list.
    auto state = std::static_pointer_cast<State>(weak.lock());
    if (!state || !state->active) continue;
    std::weak_ptr<State> target = state;
    state->queue->post([target, data] {
      // Stopped or destroyed since the sample arrived: the sample is dropped.
      auto s = target.lock();
      if (s && s->active && s->handler) {
        // The handler is copied, so it stays alive even if calling it stops the manager and clears
        // state->handler.
        Handler handler = s->handler;
        handler(data);
      }
    });
  }
}

}  // namespace ioskit
