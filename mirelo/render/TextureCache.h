#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "mirelo/foundation/Ref.h"

namespace mirelo {

class Image;
class Texture2D;

// Maps image files (by full path) and caller-chosen keys to textures, so that each file is decoded and
// uploaded once. Textures are made and cached on the main thread; the optional loader thread only decodes
// images for addImageAsync, whose results are turned into textures on the main thread, one per frame.
class TextureCache : public Ref {
 public:
  using Callback = std::function<void(Texture2D*)>;

  TextureCache();
  ~TextureCache() override;
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  virtual std::string getDescription() const;
  // Queues the file for decoding on the loader thread; the callback gets the texture (or null) on the
  // main thread, from the director's scheduler.
  virtual void addImageAsync(const std::string& path, const Callback& callback);
  // Empties the callback of the first waiting result for that file.
  virtual void cancelAsyncCallback(const std::string& path);
  virtual void cancelAllAsyncCallbacks();

  // The texture of the file: cached, or decoded and uploaded now. Null for a missing or broken file or a
  // texture that cannot be made. The cache owns the texture; callers that keep it retain it.
  Texture2D* addImage(const std::string& path);
  // The texture cached under the key, or one made now from the image and cached under it.
  Texture2D* addImageWithKey(Image* image, const std::string& key);
  // Looks the key up as it is and then as resolved to a full path.
  Texture2D* getTexture(const std::string& key) const;
  void removeTextureForKey(const std::string& key);
  void removeAll();
  size_t getTextureCount() const { return textures_.size(); }
  std::string describeTextures() const;

  // Asks the loader thread to finish and joins it. Must run before the cache is destroyed.
  void stopLoader();

 private:
  struct AsyncLoadRequest {
    std::string fullPath;
    Callback callback;
  };
  struct LoadedImage {
    AsyncLoadRequest* request = nullptr;
    // Also an image that did not decode (decoded false): it is released on the main thread, like every
    // object's last release.
    Image* image = nullptr;
    bool decoded = false;
  };

  void loadImagesInBackground();
  void deliverLoadedImages(float dt);
  // Stores a texture under the key; the map is also read by the loader, so changes are made under its lock.
  void storeTexture(const std::string& key, Texture2D* texture);
  bool isCachedForLoader(const std::string& fullPath);

  std::thread* loaderThread_ = nullptr;
  std::deque<AsyncLoadRequest*>* requestQueue_ = nullptr;
  std::deque<LoadedImage*>* resultQueue_ = nullptr;
  // Guards the request queue; the loader sleeps on the condition with this mutex, so a request or a quit
  // made under it cannot slip in between the loader's check and its wait.
  std::mutex requestMutex_;
  std::mutex resultMutex_;
  std::condition_variable sleepCondition_;
  std::atomic<bool> needQuit_{false};
  int outstandingRequests_ = 0;
  // Taken by the main thread when it changes the map and by the loader when it reads it.
  mutable std::mutex texturesMutex_;
  std::unordered_map<std::string, Texture2D*> textures_;
};

}  // namespace mirelo
