/*
 * Audio test helpers: writeTone synthesises a sine into a sound file with libsndfile,
 * renderLoopback pulls interleaved stereo float frames from the loopback device while servicing
 * players between chunks, and toneLevel and rms measure such a block. The measuring functions read
 * only even-indexed samples, which are the left channel.
 */
#include "tests/support/AudioTestKit.h"


#include <cmath>
#include <cstdlib>

#include "ioskit/RunLoop.h"
#include "ioskit/audio/AudioDevice.h"
#include "ioskit/audio/AudioPlayer.h"

namespace testkit {

std::string writeTone(const std::string& path, const Tone& tone) {
  SF_INFO info{};
  info.samplerate = tone.rate;
  info.channels = tone.channels;
  info.format = tone.format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return std::string();
  // The frame count truncates. For example, 0.5 s at 44100 Hz gives 22050 frames, and any
  // fractional frame is dropped.
  sf_count_t frames = static_cast<sf_count_t>(tone.seconds * tone.rate);
  std::vector<double> data(static_cast<size_t>(frames) * tone.channels);
  for (sf_count_t i = 0; i < frames; ++i)
    for (int c = 0; c < tone.channels; ++c)
      data[i * tone.channels + c] = tone.amplitude * std::sin(2.0 * M_PI * tone.frequency * i / tone.rate);
  sf_writef_double(f, data.data(), frames);
  sf_close(f);
  return path;
}

std::vector<float> renderLoopback(int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
  constexpr int kChunk = 1024;
  for (int done = 0; done < frames; done += kChunk) {
    // Servicing before each chunk of at most 1024 frames keeps streamed players fed for the render
    // that follows.
    ioskit::AudioPlayer::serviceAll();
    int n = std::min(kChunk, frames - done);
    ioskit::AudioDevice::renderLoopback(out.data() + static_cast<size_t>(done) * 2, n);
  }
  ioskit::AudioPlayer::serviceAll();
  // A last service and the main loop's posted tasks run before the block is returned.
  ioskit::RunLoop::main().runPosted();
  return out;
}

double toneLevel(const std::vector<float>& stereo, double frequency, int rate) {
  size_t n = stereo.size() / 2;
  if (n == 0) return 0.0;
  double re = 0.0, im = 0.0;
  for (size_t i = 0; i < n; ++i) {
    double phase = 2.0 * M_PI * frequency * static_cast<double>(i) / rate;
    re += stereo[2 * i] * std::cos(phase);
    im += stereo[2 * i] * std::sin(phase);
  }
  // Correlating with cos and sin is a single-bin DFT. Doubling the magnitude and dividing by n
  // gives amplitude, so a 0.5 sine over whole periods gives about 0.5.
  return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(n);
}

double rms(const std::vector<float>& stereo, size_t from, size_t to) {
  // The end is clamped to the frame count. An empty or inverted range returns 0.
  to = std::min(to, stereo.size() / 2);
  if (from >= to) return 0.0;
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += stereo[2 * i] * stereo[2 * i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

}  // namespace testkit
