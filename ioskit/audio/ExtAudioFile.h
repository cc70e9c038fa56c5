#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ioskit/audio/AudioDataFormat.h"

namespace ioskit {

// A sound file of any format libsndfile reads (WAV, MP3, FLAC, Ogg, ...), decoded to interleaved
// signed 16-bit samples in the machine's byte order at the file's own rate.
class ExtAudioFile {
 public:
  static std::unique_ptr<ExtAudioFile> open(const std::string& path);
  ~ExtAudioFile();

  const AudioDataFormat& fileDataFormat() const { return format_; }
  // The length the file announces; for compressed files this is an estimate.
  int64_t fileLengthFrames() const { return frames_; }
  // Decodes up to `maxFrames` frames; the number decoded, 0 at the end, -1 on an error.
  int64_t read16(int16_t* out, int64_t maxFrames);

 private:
  ExtAudioFile() = default;
  SNDFILE* file_ = nullptr;
  AudioDataFormat format_;
  int64_t frames_ = 0;
};

}  // namespace ioskit
