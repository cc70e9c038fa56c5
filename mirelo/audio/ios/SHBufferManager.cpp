#include "mirelo/audio/ios/SHBufferManager.h"

#include "mirelo/audio/ios/SHSoundEngine.h"

namespace mirelo {

SHBufferManager::SHBufferManager(SHSoundEngine* engine) : engine_(engine) {}

int SHBufferManager::bufferForFile(const std::string& filePath, bool create) {
  auto it = loadedBuffers_.find(filePath);
  if (it != loadedBuffers_.end()) return it->second;
  if (!create) return -1;
  int id;
  if (!freedBuffers_.empty()) {
    id = freedBuffers_.back();
    freedBuffers_.pop_back();
  } else {
    id = nextBufferId_++;
  }
  if (engine_->loadBuffer(id, filePath)) {
    loadedBuffers_[filePath] = id;
    return id;
  }
  freedBuffers_.push_back(id);
  return -1;
}

void SHBufferManager::releaseBufferForFile(const std::string& filePath) {
  // A file that never got a buffer (or was released already) has no id to give back; handing out -1
  // later would break every first play of a file.
  auto it = loadedBuffers_.find(filePath);
  if (it == loadedBuffers_.end()) return;
  int id = it->second;
  engine_->unloadBuffer(id);
  loadedBuffers_.erase(it);
  freedBuffers_.push_back(id);
}

}  // namespace mirelo
