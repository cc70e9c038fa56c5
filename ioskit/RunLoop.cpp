#include "ioskit/RunLoop.h"

#include <algorithm>
#include <array>

#include "ioskit/DisplayLink.h"

namespace ioskit {

RunLoop& RunLoop::main() {
  static RunLoop loop;
  return loop;
}

void RunLoop::post(std::function<void()> callback) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(std::move(callback));
}

size_t RunLoop::runPosted() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(queue_);
  }
  for (auto& callback : batch) callback();
  return batch.size();
}

void RunLoop::fireDisplayLinks(double timestamp) {
  ++refreshCount_;
  // A callback may invalidate any link (itself included) or add new ones: walk a snapshot that keeps each
  // link alive, and let DisplayLink::refresh skip the ones invalidated meanwhile. Links added during the
  // pass first count the next refresh. The snapshot lives on the stack for the one or two links there are,
  // so that a refresh allocates nothing.
  constexpr size_t kInline = 4;
  if (links_.size() <= kInline) {
    std::array<std::shared_ptr<DisplayLink>, kInline> snapshot;
    const size_t count = links_.size();
    std::copy(links_.begin(), links_.end(), snapshot.begin());
    for (size_t i = 0; i < count; ++i) snapshot[i]->refresh(timestamp);
    return;
  }
  auto snapshot = links_;
  for (auto& link : snapshot) link->refresh(timestamp);
}

void RunLoop::reset() {
  auto links = links_;
  for (auto& link : links) link->invalidate();
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
}

void RunLoop::add(std::shared_ptr<DisplayLink> link) {
  links_.push_back(std::move(link));
}

void RunLoop::remove(DisplayLink* link) {
  auto it = std::find_if(links_.begin(), links_.end(), [link](const auto& l) { return l.get() == link; });
  if (it != links_.end()) links_.erase(it);
}

}  // namespace ioskit
