#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

namespace testkit {

struct Tone {
  double seconds = 0.5;
  double frequency = 1000.0;
  double amplitude = 0.5;
  int channels = 1;
  int rate = 44100;
  int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
};

// Writes a sine tone with libsndfile; returns the path, empty when libsndfile refused.
std::string writeTone(const std::string& path, const Tone& tone);

// Renders the shared loopback device (stereo float) in small chunks, keeping music streams filled
// between chunks, then runs the main loop's due tasks.
std::vector<float> renderLoopback(int frames);

// The amplitude of the sine at `frequency` in the left channel of a stereo float block.
double toneLevel(const std::vector<float>& stereo, double frequency, int rate = 44100);
// The left channel's RMS over frames [from, to).
double rms(const std::vector<float>& stereo, size_t from, size_t to);
inline double rms(const std::vector<float>& stereo) {
  return rms(stereo, 0, stereo.size() / 2);
}

}  // namespace testkit
