#include "mirelo/render/TextureCache.h"

#include <malloc.h>

#include <cstdio>
#include <new>

#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/Scheduler.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/platform/Image.h"
#include "mirelo/platform/ImagePrefetch.h"
#include "mirelo/render/RenderHooks.h"
#include "mirelo/render/Texture2D.h"

namespace mirelo {

namespace {
// Decoded pictures from this size up give their memory back to the system when they are freed.
constexpr int64_t kTrimAfterBytes = 1 << 20;
}  // namespace

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
  // The loader must be gone already (stopLoader); a thread object still joinable here would terminate the
  // process, so join it as a last resort.
  if (loaderThread_) stopLoader();
  // The scheduler does not retain its targets: a delivery still scheduled would call into freed memory.
  if (outstandingRequests_ > 0) {
    if (Scheduler* scheduler = renderHooks().scheduler()) {
      scheduler->unschedule(static_cast<ScheduleSelector>(&TextureCache::deliverLoadedImages), this);
    }
  }
  for (auto& entry : textures_) entry.second->release();
  if (resultQueue_) {
    for (LoadedImage* result : *resultQueue_) {
      if (result->image) result->image->release();
      delete result->request;
      delete result;
    }
  }
  if (requestQueue_) {
    for (AsyncLoadRequest* request : *requestQueue_) delete request;
  }
  delete requestQueue_;
  delete resultQueue_;
}

std::string TextureCache::getDescription() const {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "<TextureCache | Number of textures = %d>",
                static_cast<int>(textures_.size()));
  return buffer;
}

void TextureCache::storeTexture(const std::string& key, Texture2D* texture) {
  std::lock_guard<std::mutex> lock(texturesMutex_);
  textures_[key] = texture;
}

Texture2D* TextureCache::addImage(const std::string& path) {
  const std::string fullPath = FileUtils::getInstance()->resolvePath(path);
  if (fullPath.empty()) return nullptr;
  auto it = textures_.find(fullPath);
  if (it != textures_.end()) return it->second;

  // A picture the launch decoded ahead of time (ImagePrefetch) is taken as it is; any other is decoded now.
  Image* image = ImagePrefetch::take(fullPath);
  const bool prefetched = image != nullptr;
  const bool decoded = prefetched || ((image = new (std::nothrow) Image()) != nullptr &&
                                      image->initWithResolvedFile(fullPath));
  if (!image) return nullptr;
  Texture2D* texture = nullptr;
  if (decoded) {
    texture = new (std::nothrow) Texture2D();
    if (texture && texture->initFromImage(image)) {
      storeTexture(fullPath, texture);
    } else if (texture) {
      // Never keep a texture without pixels: a later addImage would hand it out as if it had loaded.
      logMessage("TextureCache: cannot make a texture of \"%s\"", fullPath.c_str());
      texture->release();
      texture = nullptr;
    }
  }
  const int64_t decodedBytes = image->getPixelDataLength();
  image->release();
  // The GL keeps its own copy of the pixels. A large picture decoded here and freed inside the heap stays
  // resident until the allocator is told to give its pages back. (Prefetched ones were decoded before
  // anything large was freed, into blocks of their own that go back when freed; a trim costs milliseconds.)
  if (!prefetched && decodedBytes >= kTrimAfterBytes) malloc_trim(0);
  return texture;
}

Texture2D* TextureCache::addImageWithKey(Image* image, const std::string& key) {
  auto it = textures_.find(key);
  if (it != textures_.end()) return it->second;
  if (!image) return nullptr;
  Texture2D* texture = new (std::nothrow) Texture2D();
  if (!texture) return nullptr;
  if (!texture->initFromImage(image)) {
    logMessage("TextureCache: cannot make a texture for key \"%s\"", key.c_str());
    texture->release();
    return nullptr;
  }
  storeTexture(key, texture);
  return texture;
}

Texture2D* TextureCache::getTexture(const std::string& key) const {
  auto it = textures_.find(key);
  if (it == textures_.end()) {
    const std::string fullPath = FileUtils::getInstance()->resolvePath(key);
    if (fullPath.empty()) return nullptr;
    it = textures_.find(fullPath);
  }
  return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& key) {
  auto it = textures_.find(key);
  if (it == textures_.end()) {
    const std::string fullPath = FileUtils::getInstance()->resolvePath(key);
    if (fullPath.empty()) return;
    it = textures_.find(fullPath);
    if (it == textures_.end()) return;
  }
  Texture2D* texture = it->second;
  {
    std::lock_guard<std::mutex> lock(texturesMutex_);
    textures_.erase(it);
  }
  texture->release();
}

void TextureCache::removeAll() {
  std::unordered_map<std::string, Texture2D*> removed;
  {
    std::lock_guard<std::mutex> lock(texturesMutex_);
    removed.swap(textures_);
  }
  for (auto& entry : removed) entry.second->release();
}

std::string TextureCache::describeTextures() const {
  std::string out;
  uint32_t count = 0;
  uint32_t totalBytes = 0;
  for (const auto& entry : textures_) {
    const Texture2D* texture = entry.second;
    const uint32_t bpp = texture->getBitsPerPixel();
    const uint32_t bytes = static_cast<uint32_t>(texture->getPixelsWide()) *
                           static_cast<uint32_t>(texture->getPixelsHigh()) * bpp / 8;
    totalBytes += bytes;
    ++count;
    char line[4096];
    std::snprintf(line, sizeof line, "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n",
                  entry.first.c_str(), static_cast<unsigned long>(texture->getReferenceCount()),
                  static_cast<unsigned long>(texture->getName()),
                  static_cast<unsigned long>(texture->getPixelsWide()),
                  static_cast<unsigned long>(texture->getPixelsHigh()), static_cast<long>(bpp),
                  static_cast<unsigned long>(bytes / 1024));
    out += line;
  }
  char summary[160];
  std::snprintf(summary, sizeof summary, "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                static_cast<long>(count), static_cast<unsigned long>(totalBytes / 1024),
                totalBytes / (1024.0 * 1024.0));
  out += summary;
  return out;
}

// ---------- asynchronous loading ----------

void TextureCache::addImageAsync(const std::string& path, const Callback& callback) {
  const std::string fullPath = FileUtils::getInstance()->resolvePath(path);
  auto it = textures_.find(fullPath);
  if (!fullPath.empty() && it != textures_.end()) {
    if (callback) callback(it->second);
    return;
  }
  Scheduler* scheduler = renderHooks().scheduler();
  if (!scheduler || needQuit_.load()) {
    // Nothing would ever deliver the result: answer now rather than leave the caller waiting.
    logMessage("TextureCache: cannot load \"%s\" in the background %s", path.c_str(),
               scheduler ? "after the loader stopped" : "without a scheduler");
    if (callback) callback(nullptr);
    return;
  }

  if (!requestQueue_) {
    requestQueue_ = new std::deque<AsyncLoadRequest*>();
    resultQueue_ = new std::deque<LoadedImage*>();
    loaderThread_ = new std::thread(&TextureCache::loadImagesInBackground, this);
  }
  if (outstandingRequests_ == 0) {
    scheduler->schedule(static_cast<ScheduleSelector>(&TextureCache::deliverLoadedImages), this, 0.0f, false);
  }
  ++outstandingRequests_;

  auto* request = new AsyncLoadRequest{fullPath, callback};
  {
    std::lock_guard<std::mutex> lock(requestMutex_);
    requestQueue_->push_back(request);
  }
  sleepCondition_.notify_one();
}

bool TextureCache::isCachedForLoader(const std::string& fullPath) {
  // Results first, then the map: delivery stores a texture before it takes its result off the queue, so a
  // path is always found in one of the two once it has been decoded.
  {
    std::lock_guard<std::mutex> lock(resultMutex_);
    for (const LoadedImage* result : *resultQueue_) {
      if (result->request->fullPath == fullPath) return true;
    }
  }
  std::lock_guard<std::mutex> lock(texturesMutex_);
  return textures_.count(fullPath) != 0;
}

void TextureCache::loadImagesInBackground() {
  for (;;) {
    AsyncLoadRequest* request = nullptr;
    {
      std::unique_lock<std::mutex> lock(requestMutex_);
      sleepCondition_.wait(lock, [this] { return !requestQueue_->empty() || needQuit_.load(); });
      if (requestQueue_->empty()) return;  // asked to quit and nothing left
      request = requestQueue_->front();
      requestQueue_->pop_front();
    }

    Image* image = nullptr;
    bool decoded = false;
    if (!request->fullPath.empty() && !isCachedForLoader(request->fullPath)) {
      image = new (std::nothrow) Image();
      decoded = image && image->initWithResolvedFile(request->fullPath);
    }
    auto* result = new LoadedImage{request, image, decoded};
    std::lock_guard<std::mutex> lock(resultMutex_);
    resultQueue_->push_back(result);
  }
}

void TextureCache::deliverLoadedImages(float /*dt*/) {
  LoadedImage* result = nullptr;
  {
    std::lock_guard<std::mutex> lock(resultMutex_);
    if (!resultQueue_ || resultQueue_->empty()) return;
    result = resultQueue_->front();  // only this thread takes results off, so it stays at the front
  }
  AsyncLoadRequest* request = result->request;
  Texture2D* texture = nullptr;
  auto it = textures_.find(request->fullPath);
  if (it != textures_.end()) {
    texture = it->second;
  } else if (result->decoded) {
    texture = new (std::nothrow) Texture2D();
    if (texture && texture->initFromImage(result->image)) {
      storeTexture(request->fullPath, texture);
    } else if (texture) {
      logMessage("TextureCache: cannot make a texture of \"%s\"", request->fullPath.c_str());
      texture->release();
      texture = nullptr;
    }
  }
  {
    std::lock_guard<std::mutex> lock(resultMutex_);
    resultQueue_->pop_front();
  }
  if (request->callback) request->callback(texture);
  if (result->image) result->image->release();
  delete request;
  delete result;

  if (--outstandingRequests_ == 0) {
    if (Scheduler* scheduler = renderHooks().scheduler()) {
      scheduler->unschedule(static_cast<ScheduleSelector>(&TextureCache::deliverLoadedImages), this);
    }
  }
}

void TextureCache::cancelAsyncCallback(const std::string& path) {
  std::lock_guard<std::mutex> lock(resultMutex_);
  if (!resultQueue_ || resultQueue_->empty()) return;
  const std::string fullPath = FileUtils::getInstance()->resolvePath(path);
  for (LoadedImage* result : *resultQueue_) {
    if (result->request->fullPath == fullPath) {
      result->request->callback = nullptr;
      break;
    }
  }
}

void TextureCache::cancelAllAsyncCallbacks() {
  std::lock_guard<std::mutex> lock(resultMutex_);
  if (!resultQueue_) return;
  for (LoadedImage* result : *resultQueue_) result->request->callback = nullptr;
}

void TextureCache::stopLoader() {
  {
    // Set under the loader's mutex: the loader is then either before its check (and sees it) or already
    // waiting (and gets the notification).
    std::lock_guard<std::mutex> lock(requestMutex_);
    needQuit_.store(true);
  }
  sleepCondition_.notify_one();
  if (loaderThread_) {
    if (loaderThread_->joinable()) loaderThread_->join();
    delete loaderThread_;
    loaderThread_ = nullptr;
  }
}

}  // namespace mirelo
