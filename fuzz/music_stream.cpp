// Music files through the streaming player: whatever the bytes, opening fails or gives a player that plays,
// loops, seeks and stops without reading out of bounds, and whose time stays within the file.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ioskit/RunLoop.h"
#include "ioskit/audio/AudioDevice.h"
#include "ioskit/audio/AudioPlayer.h"

namespace {

// A loopback device rendered by hand: the stream advances exactly as far as the target renders.
const std::string& folder() {
  static const std::string path = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);
    if (!ioskit::AudioDevice::installLoopback(44100)) std::abort();
    ioskit::AudioPlayer::setAutomaticStreaming(false);
    char pattern[] = "/tmp/fuzz-music-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    return std::string(pattern);
  }();
  return path;
}

void render(int chunks) {
  std::vector<float> out(1024 * 2);
  for (int i = 0; i < chunks; ++i) {
    ioskit::AudioDevice::renderLoopback(out.data(), 1024);
    ioskit::AudioPlayer::serviceAll();
  }
  ioskit::RunLoop::main().runPosted();
}

void checkTime(const ioskit::AudioPlayer& player) {
  const double t = player.currentTime();
  if (!(t >= 0) || t > player.duration() + 1e-9) __builtin_trap();
}

}  // namespace

// The first byte picks the loops (-1 to 2) and the second the seek target (in 1/256ths of the duration,
// or past its end); the rest is the file, tried as WAV and as MP3 (libsndfile goes by content and name).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const long loops = static_cast<long>(data[0] % 4) - 1;
  const double seek = data[1] / 256.0 * 1.25;
  for (const char* name : {"/music.wav", "/music.mp3"}) {
    const std::string path = folder() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data + 2, 1, size - 2, f);
    std::fclose(f);
    std::string error;
    auto player = ioskit::AudioPlayer::createWithContentsOfFile(path, &error);
    if (player) {
      if (!(player->duration() >= 0)) __builtin_trap();
      player->setNumberOfLoops(loops);
      player->prepareToPlay();
      player->play();
      render(3);
      checkTime(*player);
      player->setCurrentTime(seek * player->duration());
      render(2);
      checkTime(*player);
      player->pause();
      player->play();
      render(2);
      player->stop();
      checkTime(*player);
      player->play();
      render(1);
    } else if (error.empty()) {
      __builtin_trap();
    }
    unlink(path.c_str());
  }
  return 0;
}
