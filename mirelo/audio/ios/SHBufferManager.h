#pragma once

#include <map>
#include <string>
#include <vector>

namespace mirelo {

class SHSoundEngine;

// Gives every sound file one buffer of the engine, loaded on first use and kept until released.
class SHBufferManager {
 public:
  explicit SHBufferManager(SHSoundEngine* engine);

  // The buffer id of the file; -1 when it is not loaded and `create` is false, or loading fails.
  int bufferForFile(const std::string& filePath, bool create);
  // Unloads the file's buffer and frees its id; does nothing for a file without a buffer.
  void releaseBufferForFile(const std::string& filePath);

  const std::vector<int>& freedBuffers() const { return freedBuffers_; }

 private:
  SHSoundEngine* engine_;
  std::map<std::string, int> loadedBuffers_;
  std::vector<int> freedBuffers_;
  int nextBufferId_ = 0;
};

}  // namespace mirelo
