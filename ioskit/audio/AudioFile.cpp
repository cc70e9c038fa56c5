/*
 * Wraps a libsndfile handle to hand out stored sample bytes in whole frames: open records the
 * format, frame size and a byte count capped by the file's size on disk, and readBytes reads from
 * there.
 */
#include "ioskit/audio/AudioFile.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>

#include "ioskit/Log.h"

namespace ioskit {

std::unique_ptr<AudioFile> AudioFile::open(const std::string& path) {
  if (path.empty()) return nullptr;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return nullptr;
  std::unique_ptr<AudioFile> f(new AudioFile);
  f->file_ = file;
  f->format_ = describeSoundFile(file, info);
  f->signed8_ = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_S8;
  if (f->format_.linearPCM && info.channels > 0) {
    // Whole bytes per frame, e.g. 16-bit stereo gives 16 / 8 * 2 = 4.
    f->bytesPerFrame_ = f->format_.bitsPerChannel / 8 * info.channels;
    // The header's length is only a claim: never promise more than the file can hold.
    struct stat st {};
    int64_t fileSize = ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    int64_t claimed = info.frames > 0 ? static_cast<int64_t>(info.frames) : 0;
    int64_t bound = fileSize / f->bytesPerFrame_;
    // A header claiming 1,000,000 four-byte frames in a 40,000-byte file yields 10,000 frames,
    // 40,000 bytes.
    f->byteCount_ = std::min(claimed, bound) * f->bytesPerFrame_;
  }
  return f;
}

AudioFile::~AudioFile() {
  if (file_) sf_close(file_);
}

int64_t AudioFile::readBytes(void* out, int64_t maxBytes) {
  if (bytesPerFrame_ <= 0) return -1;
  // Rounds down to whole frames: 10 bytes at 4 per frame asks for 8.
  int64_t want = maxBytes / bytesPerFrame_ * bytesPerFrame_;
  if (want <= 0) return 0;
  sf_count_t got = sf_read_raw(file_, out, want);
  if (got < 0) return -1;
  if (signed8_) {
    auto* p = static_cast<unsigned char*>(out);
    // XOR with 0x80 maps signed to unsigned: -128 becomes 0, 0 becomes 128.
    for (sf_count_t i = 0; i < got; ++i) p[i] ^= 0x80;
  }
  return got / bytesPerFrame_ * bytesPerFrame_;
}

}  // namespace ioskit
