#include "mirelo/audio/ios/SHNotificationCenter.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace mirelo {

const char* const kSHN_AudioManagerInitialised = "kSHN_AudioManagerInitialised";
const char* const kSHN_BadAlContext = "kSHN_BadAlContext";
const char* const kSHN_AsynchLoadComplete = "kSHN_AsynchLoadComplete";

namespace {

struct Entry {
  std::string name;
  SHNotificationCenter::Observer observer;
};

std::map<int, Entry>& observers() {
  static auto* m = new std::map<int, Entry>;
  return *m;
}

int nextToken = 1;
// Notifications may come from the background loader's thread.
std::recursive_mutex gMutex;

}  // namespace

int SHNotificationCenter::addObserver(const std::string& name, Observer observer) {
  std::lock_guard<std::recursive_mutex> lock(gMutex);
  int token = nextToken++;
  observers().emplace(token, Entry{name, std::move(observer)});
  return token;
}

void SHNotificationCenter::removeObserver(int token) {
  std::lock_guard<std::recursive_mutex> lock(gMutex);
  observers().erase(token);
}

void SHNotificationCenter::post(const std::string& name) {
  // Observers may add or remove observers while they run: call a snapshot of the tokens and skip those
  // that went away in between.
  std::vector<int> tokens;
  {
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    for (const auto& [token, entry] : observers())
      if (entry.name == name) tokens.push_back(token);
  }
  for (int token : tokens) {
    Observer copy;
    {
      std::lock_guard<std::recursive_mutex> lock(gMutex);
      auto it = observers().find(token);
      if (it == observers().end()) continue;
      copy = it->second.observer;
    }
    copy();
  }
}

}  // namespace mirelo
