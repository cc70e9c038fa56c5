#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ioskit/foundation/PlistValue.h"

namespace ioskit {

struct Notification {
  std::string name;
  const void* object = nullptr;  // the sender, or null
  PlistValue userInfo;           // a dictionary, empty when the poster gives nothing
};

// Delivers named notifications to the observers registered for them, synchronously, on the thread that
// posts. An observer removed while a notification is being delivered gets no further calls, even from
// that same post; one added during a post gets the next post, not this one.
class NotificationCenter {
 public:
  using Callback = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();

  // Registers callback for notifications named name ("" for every name) whose sender is object (null
  // for any sender). observer identifies the registration for removal. Returns an id for it.
  uint64_t addObserver(const void* observer, const std::string& name, const void* object, Callback callback);
  // Removes every registration of observer; with a name, only those for that name.
  void removeObserver(const void* observer);
  void removeObserver(const void* observer, const std::string& name);
  void removeObserverWithId(uint64_t id);

  void post(const Notification& notification);
  void post(const std::string& name, const void* object = nullptr, PlistValue userInfo = PlistValue());

 private:
  struct Entry {
    uint64_t id;
    const void* observer;
    std::string name;
    const void* object;
    std::shared_ptr<Callback> callback;
  };

  bool isRegistered(uint64_t id);

  std::mutex mutex_;
  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
};

}  // namespace ioskit
