/*
 * Translates libsndfile's format word and its raw-data byte-order answer into an AudioDataFormat.
 */
#include "ioskit/audio/AudioDataFormat.h"

namespace ioskit {

AudioDataFormat describeSoundFile(SNDFILE* file, const SF_INFO& info) {
  AudioDataFormat f;
  AudioDataFormat* format = &f;
  format->sampleRate = info.samplerate;
  format->channels = info.channels;
  format->linearPCM = true;
  // Only the subformat bits name the sample encoding: signed and unsigned 8-bit both give 8,
  // floats give 32 or 64 with isFloat, and any other encoding is taken as not linear PCM with 0
  // bits.
  switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      format->bitsPerChannel = 8;
      break;
    case SF_FORMAT_PCM_16:
      format->bitsPerChannel = 16;
      break;
    case SF_FORMAT_PCM_24:
      format->bitsPerChannel = 24;
      break;
    case SF_FORMAT_PCM_32:
      format->bitsPerChannel = 32;
      break;
    case SF_FORMAT_FLOAT:
      format->bitsPerChannel = 32;
      format->isFloat = true;
      break;
    case SF_FORMAT_DOUBLE:
      format->bitsPerChannel = 64;
      format->isFloat = true;
      break;
    default:
      format->bitsPerChannel = 0;
      format->linearPCM = false;
      break;
  }
  // Raw data needs swapping on this little-endian machine exactly when the file is big-endian.
  format->bigEndian = sf_command(file, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
  return f;
}

}  // namespace ioskit
