// The game itself through its own launch (the platform makes AppController, which runs AppDelegate) on the
// headless backend: the time from entering main to the first presented frame, then a whole level of the
// play screen (61 seconds of game time, a tap every two seconds to shoot the claw) with the main-thread time
// per frame and the process's peak resident memory at the end. The sdl window's start-up is measured from
// outside by bench_window_frames --startup build/bench/bin/pelvarin.
//
//   bench_pelvarin_level [LEVEL]      (default 1)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/AppDelegate.h"
#include "game/GameLayer.h"
#include "game/Singleton.h"
#include "ioskit/Application.h"
#include "ioskit/Headless.h"
#include "ioskit/Screen.h"
#include "mirelo/audio/ios/SimpleAudioEngine.h"
#include "mirelo/platform/ios/AppController.h"
#include "mirelo/scene/Director.h"

namespace {

double peakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto processStart = std::chrono::steady_clock::now();
  setenv("IOSKIT_BACKEND", "headless", 0);
  setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
  const int level = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;

  static pelvarin::AppDelegate app;
  mirelo::AppController::registerClass();
  if (!ioskit::Application::launch(mirelo::AppController::kClassName) ||
      ioskit::Headless::presentedFrames() == 0) {
    std::printf("launch failed\n");
    return 1;
  }
  const double launchMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart).count();
  std::printf("process start to first presented frame (headless): %.1f ms, peak RSS %.1f MB\n", launchMs,
              peakResidentMb());

  pelvarin::Singleton::getInstance().level = level;
  mirelo::Director* director = mirelo::Director::getInstance();
  director->replaceScene(pelvarin::GameLayer::createScene());
  const ioskit::Size screen = ioskit::Screen::main().bounds().size;
  std::vector<double> frameMs;
  for (int frame = 0; frame < 61 * 60 + 30; ++frame) {
    if (frame % 120 == 60) {
      ioskit::Headless::touch(ioskit::TouchPhase::Began, 1, {screen.width / 2, screen.height / 2});
      ioskit::Headless::touch(ioskit::TouchPhase::Ended, 1, {screen.width / 2, screen.height / 2});
    }
    const auto start = std::chrono::steady_clock::now();
    ioskit::Headless::step(1);
    frameMs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(frameMs.begin(), frameMs.end());
  std::printf(
      "level %d played through (%zu frames): main-thread time per frame median %.2f ms, 95th %.2f ms\n",
      level, frameMs.size(), frameMs[frameMs.size() / 2], frameMs[frameMs.size() * 95 / 100]);
  std::printf("peak resident memory while playing: %.1f MB\n", peakResidentMb());
  ioskit::Application::shutdown();
  mirelo::SimpleAudioEngine::end();
  return 0;
}
