#pragma once

#include <AL/al.h>

#include <string>

namespace mirelo {

// Decoders from a sound file to a PCM block for an OpenAL buffer. Each returns a malloc'd block that
// the caller frees, with its size in bytes, OpenAL format and frequency; null when the file cannot be
// read. Files named ".wav" (any case) or without an extension take the uncompressed route; every
// other file is decoded to 16-bit.
void* loadAudioFileIntoBuffer(const std::string& path, ALsizei* size, ALenum* format, ALsizei* frequency);
void* loadWavFileIntoBuffer(const std::string& path, ALsizei* size, ALenum* format, ALsizei* frequency);
void* loadConvertedAudioIntoBuffer(const std::string& path, ALsizei* size, ALenum* format,
                                   ALsizei* frequency);

// Which route loadAudioFileIntoBuffer takes for a path: true for the uncompressed one.
bool takesWavRoute(const std::string& path);

}  // namespace mirelo
