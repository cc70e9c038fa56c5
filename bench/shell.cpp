// The engine's start-up and idle cost on the headless backend, through the same launch path as the game
// (the platform creates AppController by name): from launch to the first presented frame, and the CPU time
// of one frame of an idle scene (a single colour layer).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "ioskit/Application.h"
#include "ioskit/Headless.h"
#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/platform/Application.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/platform/ios/AppController.h"
#include "mirelo/platform/ios/MRDirectorCaller.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/LayerColor.h"
#include "mirelo/scene/Scene.h"

namespace {

using namespace mirelo;

class IdleApp : public Application {
 public:
  bool applicationDidFinishLaunching() override {
    Director* director = Director::getInstance();
    GLView* view = director->getGLView();
    const Size frame = view->getFrameSize();
    view->setDesignResolutionSize(frame.width, frame.height, DesignFitPolicy::STRETCH);
    director->setAnimationInterval(1.0 / 60);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(ColorRGBA(30, 120, 60, 255)));
    director->runWithScene(scene);
    return true;
  }
  void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
  void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
  void chooseGLContextAttributes() override { GLView::setGLContextAttributes({8, 8, 8, 8, 24, 8}); }
};

bool launch(IdleApp*& app) {
  GLStateCache::invalidate();
  app = new IdleApp();
  AppController::registerClass();
  return ioskit::Application::launch(AppController::kClassName);
}

void tearDown(IdleApp* app) {
  MRDirectorCaller::destroy();
  GLView::resetTouchSlots();
  Director::destroyInstance();
  ioskit::Application::shutdown();
  delete app;
}

// Launch up to the first presented frame (the layout pass draws it); teardown is not timed.
void BM_LaunchToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    IdleApp* app = nullptr;
    if (!launch(app) || ioskit::Headless::presentedFrames() == 0) {
      state.SkipWithError("launch drew no frame");
      break;
    }
    state.PauseTiming();
    tearDown(app);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// One display refresh of the idle scene: main loop, draw, present.
void BM_IdleFrame(benchmark::State& state) {
  IdleApp* app = nullptr;
  if (!launch(app)) {
    state.SkipWithError("launch failed");
    return;
  }
  for (auto _ : state) ioskit::Headless::step(1);
  tearDown(app);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const auto processStart = std::chrono::steady_clock::now();
  setenv("IOSKIT_BACKEND", "headless", 0);
  setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
  // The first launch of the process, as the game starts: from entering main to the first presented frame.
  {
    IdleApp* app = nullptr;
    const bool launched = launch(app);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart).count();
    std::printf("process start to first presented frame: %.1f ms (%s)\n", ms, launched ? "drawn" : "failed");
    if (launched) tearDown(app);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
