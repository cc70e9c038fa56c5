#pragma once

#include <sndfile.h>

namespace ioskit {

// How a sound file stores its samples.
struct AudioDataFormat {
  double sampleRate = 0.0;
  int channels = 0;
  int bitsPerChannel = 0;  // 0 for compressed data
  bool linearPCM = false;  // uncompressed integer or float samples
  bool isFloat = false;
  bool bigEndian = false;
};

// The format of an open libsndfile file.
AudioDataFormat describeSoundFile(SNDFILE* file, const SF_INFO& info);

}  // namespace ioskit
