/*
 * Loads a sound file into one heap block for an OpenAL buffer. WAV files and names without an
 * extension are read as raw PCM through AudioFile; everything else is decoded through ExtAudioFile
 * to 16-bit interleaved samples. On success the block, from malloc or calloc, belongs to the
 * caller, and size, format and frequency are filled in. On failure the result is null, the outputs
 * are untouched and the cause is usually logged.
 */
#include "mirelo/audio/ios/SHAudioLoading.h"

#include <strings.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ioskit/Log.h"
#include "ioskit/audio/AudioFile.h"
#include "ioskit/audio/ExtAudioFile.h"

namespace mirelo {

namespace {

// The largest block an OpenAL buffer takes (its size is a signed 32-bit count).
constexpr int64_t kMaxBlock = INT_MAX;

}  // namespace

// Examples: "x.WAV" and "click" take the WAV route, as do "a/.hidden" and "dir.v2/file" (only the
// last path component counts); "song.mp3" does not.
bool takesWavRoute(const std::string& path) {
  auto slash = path.rfind('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = last.rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string::npos || dot == 0) return true;
  return strcasecmp(last.c_str() + dot + 1, "wav") == 0;
}

void* loadAudioFileIntoBuffer(const std::string& path, ALsizei* size, ALenum* format, ALsizei* frequency) {
  return takesWavRoute(path) ? loadWavFileIntoBuffer(path, size, format, frequency)
                             : loadConvertedAudioIntoBuffer(path, size, format, frequency);
}

void* loadWavFileIntoBuffer(const std::string& path, ALsizei* size, ALenum* format, ALsizei* frequency) {
  auto file = ioskit::AudioFile::open(path);
  if (!file) {
    // An empty path is the resolver's "not found" and is not logged.
    if (!path.empty()) ioskit::log("audio: cannot open %s", path.c_str());
    return nullptr;
  }
  const ioskit::AudioDataFormat& f = file->dataFormat();
  // Accepts only integer little-endian 8- or 16-bit PCM in one or two channels, the layouts the
  // format computed below can name.
  if (f.channels < 1 || f.channels > 2 || !f.linearPCM || f.isFloat || f.bigEndian ||
      (f.bitsPerChannel != 8 && f.bitsPerChannel != 16)) {
    ioskit::log("audio: %s is not 8 or 16-bit little-endian PCM in one or two channels", path.c_str());
    return nullptr;
  }
  int64_t claimed = file->audioDataByteCount();
  // The cap keeps the byte count within ALsizei.
  if (claimed <= 0 || claimed > kMaxBlock) {
    ioskit::log("audio: %s holds no usable sound data", path.c_str());
    return nullptr;
  }
  auto* block = static_cast<unsigned char*>(calloc(static_cast<size_t>(claimed), 1));
  if (!block) return nullptr;
  // Read to the end: what counts is what the file delivered, not what its header promised.
  int64_t got = 0;
  // readBytes may deliver less than asked, so reading repeats; a 0 ends early, and size becomes
  // what arrived.
  while (got < claimed) {
    int64_t n = file->readBytes(block + got, claimed - got);
    if (n < 0) {
      ioskit::log("audio: read error in %s", path.c_str());
      free(block);
      return nullptr;
    }
    if (n == 0) break;
    got += n;
  }
  if (got == 0) {
    free(block);
    return nullptr;
  }
  *size = static_cast<ALsizei>(got);
  *format = 0x1100 + (f.channels == 2 ? 2 : 0) + (f.bitsPerChannel == 16 ? 1 : 0);
  *frequency = static_cast<ALsizei>(f.sampleRate);
  return block;
}

void* loadConvertedAudioIntoBuffer(const std::string& path, ALsizei* size, ALenum* format,
                                   ALsizei* frequency) {
  auto file = ioskit::ExtAudioFile::open(path);
  if (!file) {
    if (!path.empty()) ioskit::log("audio: cannot open %s", path.c_str());
    return nullptr;
  }
  const ioskit::AudioDataFormat& f = file->fileDataFormat();
  if (f.channels < 1 || f.channels > 2 || f.sampleRate < 1) {
    ioskit::log("audio: %s has %d channels; only mono and stereo load", path.c_str(), f.channels);
    return nullptr;
  }
  // Decoded output is always 16-bit, so a stereo frame takes 4 bytes.
  const int64_t bytesPerFrame = 2 * f.channels;
  // The announced length is only an estimate for compressed files: start from it (within reason) and
  // grow with what the decoder actually delivers, so neither a short file leaves silence at the end
  // nor a lying header decides the allocation.
  int64_t capacity = file->fileLengthFrames();
  // The starting capacity is kept between 4096 and 1,048,576 frames. Example: a header claiming 10
  // frames starts at 4096; one claiming 5,000,000 starts at 1,048,576 and grows.
  if (capacity < 4096) capacity = 4096;
  if (capacity > (int64_t{1} << 20)) capacity = int64_t{1} << 20;
  auto* block = static_cast<int16_t*>(malloc(static_cast<size_t>(capacity * bytesPerFrame)));
  if (!block) return nullptr;
  int64_t frames = 0;
  for (;;) {
    // When full, capacity doubles, capped at kMaxBlock / bytesPerFrame frames (536,870,911 for
    // stereo). Once it cannot grow, the file is refused.
    if (frames == capacity) {
      int64_t grown = capacity * 2;
      if (grown * bytesPerFrame > kMaxBlock) grown = kMaxBlock / bytesPerFrame;
      if (grown <= capacity) {
        ioskit::log("audio: %s is too long for one buffer", path.c_str());
        free(block);
        return nullptr;
      }
      auto* bigger = static_cast<int16_t*>(realloc(block, static_cast<size_t>(grown * bytesPerFrame)));
      if (!bigger) {
        free(block);
        return nullptr;
      }
      block = bigger;
      capacity = grown;
    }
    // read16 writes interleaved samples after the frames already held and may fill at most the
    // remaining capacity; a 0 marks the end.
    int64_t n = file->read16(block + frames * f.channels, capacity - frames);
    if (n < 0) {
      ioskit::log("audio: decoding error in %s", path.c_str());
      free(block);
      return nullptr;
    }
    if (n == 0) break;
    frames += n;
  }
  // A file that decodes to nothing counts as a failure, like a read error.
  if (frames == 0) {
    free(block);
    return nullptr;
  }
  *size = static_cast<ALsizei>(frames * bytesPerFrame);
  *format = f.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  *frequency = static_cast<ALsizei>(f.sampleRate);
  return block;
}

}  // namespace mirelo
