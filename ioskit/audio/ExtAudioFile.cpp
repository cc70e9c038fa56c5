/*
 * Opens a sound file through libsndfile and hands out its frames as interleaved 16-bit samples.
 * open is the only way to build one, and the handle lives exactly as long as the object.
 */
#include "ioskit/audio/ExtAudioFile.h"

#include <sndfile.h>

namespace ioskit {

std::unique_ptr<ExtAudioFile> ExtAudioFile::open(const std::string& path) {
  if (path.empty()) return nullptr;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return nullptr;
  std::unique_ptr<ExtAudioFile> f(new ExtAudioFile);
  f->file_ = file;
  f->format_ = describeSoundFile(file, info);
  f->frames_ = info.frames > 0 ? static_cast<int64_t>(info.frames) : 0;
  return f;
}

ExtAudioFile::~ExtAudioFile() {
  if (file_) sf_close(file_);
}

int64_t ExtAudioFile::read16(int16_t* out, int64_t maxFrames) {
  if (maxFrames <= 0) return 0;
  sf_count_t got = sf_readf_short(file_, out, maxFrames);
  // A zero count is the normal end of the file only when libsndfile reports no error; with an
  // error set it is a failure.
  if (got < 0 || (got == 0 && sf_error(file_) != SF_ERR_NO_ERROR)) return -1;
  return got;
}

}  // namespace ioskit
