/*
 * Keeps observer registrations in one vector guarded by a mutex, each with a new id and its
 * callback held through a shared pointer. Posting copies the id and callback of each matching
 * registration while holding the lock, then calls them with the lock released, checking before
 * each call that the id is still registered. The shared pointer keeps a callback alive for that
 * copy even after its registration has been erased.
 */
#include "ioskit/foundation/NotificationCenter.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace ioskit {

// Built once on first use, even when several threads call at the same time, and kept until the
// program ends.
NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

uint64_t NotificationCenter::addObserver(const void* observer, const std::string& name, const void* object,
                                         Callback callback) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint64_t id = nextId_++;
  entries_.push_back(Entry{id, observer, name, object, std::make_shared<Callback>(std::move(callback))});
  return id;
}

void NotificationCenter::removeObserver(const void* observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) { return e.observer == observer; });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) { return e.observer == observer && e.name == name; });
}

void NotificationCenter::removeObserverWithId(uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) { return e.id == id; });
}

bool NotificationCenter::isRegistered(uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
}

void NotificationCenter::post(const Notification& notification) {
  // Callbacks run without the lock held, so they may add and remove observers and post again.
  std::vector<std::pair<uint64_t, std::shared_ptr<Callback>>> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& e : entries_) {
      // An empty registered name matches every name and a null registered object matches every
      // sender, so a registration for ("", null) receives every post.
      if ((e.name.empty() || e.name == notification.name) && (!e.object || e.object == notification.object)) {
        targets.emplace_back(e.id, e.callback);
      }
    }
  }
  for (auto& [id, callback] : targets) {
    // The lock is taken again for each target, so a registration erased by an earlier callback in
    // this loop is skipped; an empty callback is skipped too.
    if (isRegistered(id) && *callback) (*callback)(notification);
  }
}

void NotificationCenter::post(const std::string& name, const void* object, PlistValue userInfo) {
  post(Notification{name, object, std::move(userInfo)});
}

}  // namespace ioskit
