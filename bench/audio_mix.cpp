// Sound engine measures, and a real-time mix for listening checks.
//
//   bench_audio_mix [benchmark flags]      decoding and playing effects (null driver under ./dev bench)
//   bench_audio_mix --wave-mix DIR SECS    plays looping music with effects over it for SECS seconds in
//                                          real time; bench/audio_mix.sh runs it on the wave writer and
//                                          checks the levels of the file with sox
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ioskit/RunLoop.h"
#include "mirelo/audio/SimpleAudioEngine.h"
#include "mirelo/audio/ios/SHAudioLoading.h"
#include "mirelo/audio/ios/SHSoundEngine.h"
#include "mirelo/audio/ios/SimpleAudioEngine.h"

namespace {

bool writeTone(const std::string& path, int format, double seconds, double frequency, double amplitude) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  std::vector<double> data(static_cast<size_t>(seconds * 44100));
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = amplitude * std::sin(2.0 * M_PI * frequency * i / 44100.0);
  sf_writef_double(f, data.data(), static_cast<sf_count_t>(data.size()));
  sf_close(f);
  return true;
}

std::string scratchFile(const char* name) {
  static std::string dir = [] {
    char tmpl[] = "/tmp/pelvarin-bench-XXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  return dir + "/" + name;
}

void BM_DecodeEffect(benchmark::State& state, int format, const char* name) {
  std::string path = scratchFile(name);
  writeTone(path, format, 0.5, 1000.0, 0.5);
  for (auto _ : state) {
    ALsizei size = 0, frequency = 0;
    ALenum alFormat = 0;
    void* data = mirelo::loadAudioFileIntoBuffer(path, &size, &alFormat, &frequency);
    benchmark::DoNotOptimize(data);
    free(data);
  }
}
BENCHMARK_CAPTURE(BM_DecodeEffect, wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "e.wav")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DecodeEffect, mp3, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "e.mp3")
    ->Unit(benchmark::kMicrosecond);

// Starting an effect: source rotation and the OpenAL calls of one play.
void BM_PlayEffect(benchmark::State& state) {
  mirelo::SHSoundEngine engine;
  std::vector<short> pcm(4410, 1000);
  if (!engine.loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, 8820, 44100)) {
    state.SkipWithError("no device");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(engine.playSound(0, 0, 1.0f, 0.0f, 1.0f, false));
}
BENCHMARK(BM_PlayEffect);

int waveMix(const std::string& dir, double seconds) {
  std::string music = dir + "/menu-bg.mp3";
  std::string dig = dir + "/dig.mp3";
  if (!writeTone(music, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1.5, 220.0, 0.3) ||
      !writeTone(dig, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0.3, 1000.0, 0.5)) {
    std::fprintf(stderr, "cannot write the test sounds in %s\n", dir.c_str());
    return 1;
  }
  Sonderhal::SimpleAudioEngine* audio = Sonderhal::SimpleAudioEngine::getInstance();
  audio->preloadEffect(dig.c_str());
  audio->playBackgroundMusic(music.c_str(), true);
  // Effects at 1.0 s and 2.0 s after the music starts; the checking script listens for them there.
  auto start = std::chrono::steady_clock::now();
  bool first = false, second = false;
  for (;;) {
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (t >= seconds) break;
    if (!first && t >= 1.0)
      first = audio->playEffect(dig.c_str()) < Sonderhal::SimpleAudioEngine::kEffectRefused;
    if (!second && t >= 2.0)
      second = audio->playEffect(dig.c_str()) < Sonderhal::SimpleAudioEngine::kEffectRefused;
    ioskit::RunLoop::main().runPosted();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  bool music_playing = audio->isBackgroundMusicPlaying();
  mirelo::SimpleAudioEngine::end();  // closes the device, which finishes the wave file
  std::printf("music %s, effects %s\n", music_playing ? "playing" : "silent",
              first && second ? "played" : "failed");
  return music_playing && first && second ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--wave-mix") == 0)
    return waveMix(argv[2], argc >= 4 ? std::atof(argv[3]) : 3.0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
