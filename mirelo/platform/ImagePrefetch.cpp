#include "mirelo/platform/ImagePrefetch.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "mirelo/foundation/Configuration.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/platform/Image.h"

namespace mirelo {

namespace {

struct Entry {
  std::string fullPath;
  Image* image = nullptr;
  bool ok = false;  // image holds the picture; otherwise it is only an object to release
  bool done = false;
};

struct PrefetchState {
  std::mutex mutex;
  std::condition_variable decoded;
  std::vector<Entry> entries;
  std::thread thread;
};

PrefetchState& state() {
  static PrefetchState* s = new PrefetchState;
  return *s;
}

}  // namespace

void ImagePrefetch::start(const std::vector<std::string>& names) {
  PrefetchState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.entries.empty() || s.thread.joinable()) return;
  // Resolved here: the file lookup keeps a cache that only the main thread may touch. The decoder reads
  // the shared file service and configuration, made here before the thread can race to make them.
  FileUtils* files = FileUtils::getInstance();
  Configuration::getInstance();
  for (const std::string& name : names) {
    std::string fullPath = files ? files->resolvePath(name) : std::string();
    if (!fullPath.empty()) s.entries.push_back({std::move(fullPath), nullptr, false, false});
  }
  if (s.entries.empty()) return;
  s.thread = std::thread([&s] {
    for (size_t i = 0;; ++i) {
      std::string path;
      {
        std::lock_guard<std::mutex> guard(s.mutex);
        if (i >= s.entries.size()) return;
        path = s.entries[i].fullPath;
      }
      // A picture that does not decode is handed back all the same: an object's last release (with the
      // script hooks of its destructor) belongs to the main thread, which takes or finishes the entry.
      Image* image = new (std::nothrow) Image();
      const bool ok = image && image->initWithResolvedFile(path);
      std::lock_guard<std::mutex> guard(s.mutex);
      s.entries[i].image = image;
      s.entries[i].ok = ok;
      s.entries[i].done = true;
      s.decoded.notify_all();
    }
  });
}

Image* ImagePrefetch::take(const std::string& fullPath) {
  PrefetchState& s = state();
  std::unique_lock<std::mutex> lock(s.mutex);
  for (Entry& entry : s.entries) {
    if (entry.fullPath != fullPath) continue;
    s.decoded.wait(lock, [&entry] { return entry.done; });
    Image* image = entry.image;
    const bool ok = entry.ok;
    entry.image = nullptr;
    lock.unlock();
    if (image && !ok) {
      image->release();
      return nullptr;
    }
    return image;
  }
  return nullptr;
}

void ImagePrefetch::finish() {
  PrefetchState& s = state();
  std::thread thread;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    thread.swap(s.thread);
  }
  if (thread.joinable()) thread.join();
  std::vector<Entry> entries;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    entries.swap(s.entries);
  }
  for (Entry& entry : entries) {
    if (entry.image) entry.image->release();
  }
}

}  // namespace mirelo
