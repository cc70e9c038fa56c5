#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ioskit/audio/AudioDataFormat.h"

namespace ioskit {

// Read access to the samples of an uncompressed sound file as they are stored (8-bit samples are
// handed out unsigned, as OpenAL takes them).
class AudioFile {
 public:
  // Null when the file cannot be opened or is not a sound file.
  static std::unique_ptr<AudioFile> open(const std::string& path);
  ~AudioFile();

  const AudioDataFormat& dataFormat() const { return format_; }
  // Bytes of sample data, as the header gives it but never more than the file holds.
  int64_t audioDataByteCount() const { return byteCount_; }
  // Reads up to `maxBytes` (whole frames) from the current position; the number read, 0 at the end,
  // -1 on an error.
  int64_t readBytes(void* out, int64_t maxBytes);

 private:
  AudioFile() = default;
  SNDFILE* file_ = nullptr;
  AudioDataFormat format_;
  int64_t byteCount_ = 0;
  int bytesPerFrame_ = 0;
  bool signed8_ = false;
};

}  // namespace ioskit
