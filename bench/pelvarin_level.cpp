// The game itself through its own launch (the platform makes AppController, which runs AppDelegate) on the
// headless backend, as a user runs it (no allocator setting): the time from entering main to the first
// presented frame, then a whole level of the play screen (61 seconds of game time, a tap every two seconds
// to shoot the claw) with the main thread's CPU and wall time per frame and the process's peak resident
// memory at the end; then the same level once more with each frame's heap allocations counted, by whose
// code asked for them (the game and the engine, or the GL driver). The sdl window's start-up is measured
// from outside by bench_window_frames --startup build/bench/bin/pelvarin.
//
//   bench_pelvarin_level [LEVEL]      (default 1)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/Clock.h"
#include "bench/support/HeapCounter.h"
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

double percentile(std::vector<double> values, int percent) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, values.size() * static_cast<size_t>(percent) / 100)];
}

double mean(const std::vector<double>& values) {
  double sum = 0;
  for (double value : values) sum += value;
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// One level from its start: 61 seconds of game time, a tap every two seconds; each(step) runs each frame.
template <typename Each>
void playLevel(int level, const Each& each) {
  pelvarin::Singleton::getInstance().level = level;
  mirelo::Director::getInstance()->replaceScene(pelvarin::GameLayer::createScene());
  const ioskit::Size screen = ioskit::Screen::main().bounds().size;
  for (int frame = 0; frame < 61 * 60 + 30; ++frame) {
    if (frame % 120 == 60) {
      ioskit::Headless::touch(ioskit::TouchPhase::Began, 1, {screen.width / 2, screen.height / 2});
      ioskit::Headless::touch(ioskit::TouchPhase::Ended, 1, {screen.width / 2, screen.height / 2});
    }
    each([] { ioskit::Headless::step(1); });
  }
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

  std::vector<double> cpuMs, wallMs;
  playLevel(level, [&](const auto& step) {
    const double wallStart = benchclock::monotonicMs(), cpuStart = benchclock::threadCpuMs();
    step();
    cpuMs.push_back(benchclock::threadCpuMs() - cpuStart);
    wallMs.push_back(benchclock::monotonicMs() - wallStart);
  });
  std::printf(
      "level %d played through (%zu frames): main-thread CPU per frame median %.3f ms, 95th %.3f ms; wall "
      "median %.3f ms, 95th %.3f ms\n",
      level, cpuMs.size(), percentile(cpuMs, 50), percentile(cpuMs, 95), percentile(wallMs, 50),
      percentile(wallMs, 95));
  std::printf("peak resident memory while playing: %.1f MB\n", peakResidentMb());

  // The same level again with each frame's heap counted, apart: counting slows the frames that allocate.
  std::vector<double> ours, driver;
  int64_t framesAllocating = 0;
  playLevel(level, [&](const auto& step) {
    benchheap::start();
    step();
    const benchheap::Counts counts = benchheap::stop();
    ours.push_back(static_cast<double>(counts.ours.allocations));
    driver.push_back(static_cast<double>(counts.driver.allocations));
    framesAllocating += counts.ours.allocations > 0;
  });
  std::printf(
      "heap allocations per frame, played again: the game and the engine median %.0f, mean %.2f (%lld of %zu "
      "frames allocate: catches, explosions, popups, the level's end); the GL driver median %.0f, mean "
      "%.1f\n",
      percentile(ours, 50), mean(ours), static_cast<long long>(framesAllocating), ours.size(),
      percentile(driver, 50), mean(driver));
  ioskit::Application::shutdown();
  mirelo::SimpleAudioEngine::end();
  return 0;
}
