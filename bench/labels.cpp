// TrueType labels as the play screen uses them: four HUD labels (money, goal, level, timer) in the game's
// font whose texts change every frame, as while the money counts up, and the first layout of a label of
// 100 characters, with its glyphs already in the atlas and with a new atlas that renders them first.
// Rendering is on Mesa's software rasteriser, whose flush of a 2048 x 1536 frame costs the drawing thread
// much of a frame's CPU time: the frame benchmarks come as a pair, with and without new texts.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/OffscreenDirector.h"
#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/text/Label.h"

namespace {

using namespace mirelo;

constexpr int kWidth = 2048;
constexpr int kHeight = 1536;
constexpr const char* kFont = "fonts/AvenirNextCondensed-Medium.ttf";
// The HUD's font size on a tablet-wide screen.
constexpr float kHudSize = 56;

struct World {
  OffscreenDirector offscreen{kWidth, kHeight};
  AutoreleasePool pool{"label bench"};
};

World& world() {
  static World w;
  return w;
}

// The four HUD labels of the play screen, as a scene.
struct Hud {
  Hud() {
    scene = Scene::create();
    scene->retain();
    const char* texts[] = {"$0", "$650", "Level 1", "60"};
    for (int i = 0; i < 4; ++i) {
      labels[i] = Label::createFromFontFile(texts[i], kFont, kHudSize);
      labels[i]->setPosition(200.0f + 400.0f * static_cast<float>(i), 1450);
      scene->addChild(labels[i]);
    }
    scene->onEnter();
  }
  ~Hud() {
    scene->onExit();
    scene->cleanup();
    scene->release();
  }
  // What one frame of counting sets: every text is a new one.
  void changeTexts(int64_t frame) {
    labels[0]->setString("$" + std::to_string(1000 + frame % 90000));
    labels[1]->setString("$" + std::to_string(650 + (frame % 7) * 135));
    labels[2]->setString("Level " + std::to_string(1 + frame % 30));
    labels[3]->setString(std::to_string(60 - frame % 61));
  }

  Scene* scene = nullptr;
  Label* labels[4] = {};
};

// Setting the four texts and laying them out: the labels' own work.
void BM_HudLabelsChangeTextLayout(benchmark::State& state) {
  if (!world().offscreen.ready()) return state.SkipWithError("no GL context");
  Hud hud;
  int64_t frame = 0;
  for (auto _ : state) {
    hud.changeTexts(frame++);
    for (Label* label : hud.labels) benchmark::DoNotOptimize(label->getContentSize());
  }
}
BENCHMARK(BM_HudLabelsChangeTextLayout);

// The same, drawn and flushed as a frame is: the visit queues each label's command and the renderer runs it
// (program, uniforms, the changed quads sent to the GL).
void BM_HudLabelsChangeTextFrame(benchmark::State& state) {
  if (!world().offscreen.ready()) return state.SkipWithError("no GL context");
  Hud hud;
  Renderer* renderer = world().offscreen.director()->getRenderer();
  int64_t frame = 0;
  for (auto _ : state) {
    hud.changeTexts(frame++);
    hud.scene->render(renderer);
    glFlush();
  }
  glFinish();
}
BENCHMARK(BM_HudLabelsChangeTextFrame);

// The same frame with texts that do not change: what the rasteriser and the draw cost without the labels'
// work, to subtract from the one above.
void BM_HudLabelsSameTextFrame(benchmark::State& state) {
  if (!world().offscreen.ready()) return state.SkipWithError("no GL context");
  Hud hud;
  Renderer* renderer = world().offscreen.director()->getRenderer();
  for (auto _ : state) {
    hud.scene->render(renderer);
    glFlush();
  }
  glFinish();
}
BENCHMARK(BM_HudLabelsSameTextFrame);

std::string hundredCharacters() {
  std::string text =
      "Gold $1250, rock $11, diamond $600: reach the goal of $3065 before the timer runs out at level 12!";
  text.resize(100, '.');
  return text;
}

// A new label of 100 characters laid out for the first time: with its glyphs already in the shared atlas
// (argument 1, another label keeps the atlas), or with no other user of the font (argument 0), when the
// font is loaded and every glyph rendered into a new atlas.
void BM_FirstLayout100Chars(benchmark::State& state) {
  if (!world().offscreen.ready()) return state.SkipWithError("no GL context");
  const std::string text = hundredCharacters();
  Label* keeper = nullptr;
  if (state.range(0) != 0) {
    keeper = Label::createFromFontFile(text, kFont, kHudSize);
    keeper->retain();
    keeper->getContentSize();
  }
  for (auto _ : state) {
    Label* label = Label::createFromFontFile(text, kFont, kHudSize);
    benchmark::DoNotOptimize(label->getContentSize());
    state.PauseTiming();
    world().pool.clear();
    state.ResumeTiming();
  }
  if (keeper) keeper->release();
}
BENCHMARK(BM_FirstLayout100Chars)->ArgName("warm")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
