#pragma once

#include <functional>
#include <string>

namespace mirelo {

// Named notifications between the sound engine's platform classes ("kSHN_BadAlContext" and friends),
// delivered synchronously on the posting thread, as observers expect.
class SHNotificationCenter {
 public:
  using Observer = std::function<void()>;
  // Returns a token for removeObserver.
  static int addObserver(const std::string& name, Observer observer);
  static void removeObserver(int token);
  static void post(const std::string& name);
};

extern const char* const kSHN_AudioManagerInitialised;
extern const char* const kSHN_BadAlContext;
extern const char* const kSHN_AsynchLoadComplete;

}  // namespace mirelo
