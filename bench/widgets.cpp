// The widgets the game builds its screens from. A frame of 1,000 image views of sheet frames against the
// same frames as plain sprites (what an image view costs on top of the sprite that draws it), the same
// views inside a layout that clips by stencil, a frame of 20 buttons, and a tap on one of them through the
// event dispatcher.
// The counters give the draw calls per frame, as the renderer counts them. Rendering is on Mesa's software
// rasteriser, so the times include the GPU's share.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/OffscreenDirector.h"
#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventTouch.h"
#include "mirelo/foundation/Touch.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/render/Texture2D.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/scene/Sprite.h"
#include "mirelo/scene/SpriteFrameCache.h"
#include "mirelo/ui/Button.h"
#include "mirelo/ui/ImageView.h"
#include "mirelo/ui/Layout.h"

namespace {

using namespace mirelo;

constexpr int kViews = 1000;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A sheet of 64 frames of 32 x 32 in the sprite-frame cache, named "f0" to "f63".
struct Sheet {
  Sheet() {
    std::vector<unsigned char> pixels(256 * 256 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>((i * 37) ^ (i >> 9));
    texture = new Texture2D();
    texture->initFromData(pixels.data(), pixels.size(), PixelFormat::RGBA8888, 256, 256, Size(256, 256));
    ValueMap frames;
    for (int i = 0; i < 64; ++i) {
      ValueMap entry;
      const std::string rect =
          "{{" + std::to_string(i % 8 * 32) + "," + std::to_string(i / 8 * 32) + "},{32,32}}";
      entry["frame"] = Value(rect);
      entry["offset"] = Value("{0,0}");
      entry["rotated"] = Value(false);
      entry["sourceColorRect"] = Value("{{0,0},{32,32}}");
      entry["sourceSize"] = Value("{32,32}");
      frames["f" + std::to_string(i)] = Value(entry);
    }
    ValueMap metadata;
    metadata["format"] = Value(2);
    ValueMap sheet;
    sheet["frames"] = Value(frames);
    sheet["metadata"] = Value(metadata);
    SpriteFrameCache::getInstance()->addFramesFromDictionary(sheet, texture);
  }
  ~Sheet() {
    SpriteFrameCache::destroyInstance();
    texture->release();
  }
  static std::string name(int i) { return "f" + std::to_string(i % 64); }
  static Vec2 place(int i) {
    return Vec2(static_cast<float>(i * 37 % kWidth), static_cast<float>(i * 53 % kHeight));
  }
  Texture2D* texture = nullptr;
};

// The 1,000 image views under parent, placed less shift.
void addImageViews(Node* parent, const Vec2& shift) {
  for (int i = 0; i < kViews; ++i) {
    ui::ImageView* view = ui::ImageView::create(Sheet::name(i), ui::Widget::TextureSource::FRAME_NAME);
    view->setPosition(Sheet::place(i) - shift);
    parent->addChild(view);
  }
}

// A stencil buffer for the framebuffer the director draws into, for the clipping layouts.
void addStencil(int width, int height) {
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  GLuint stencil = 0;
  glGenRenderbuffers(1, &stencil);
  glBindRenderbuffer(GL_RENDERBUFFER, stencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
}

void renderFrames(benchmark::State& state, Director* director, Scene* scene) {
  Renderer* renderer = director->getRenderer();
  scene->onEnter();
  int64_t frames = 0;
  renderer->clearDrawStats();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    scene->render(renderer);
    glFinish();
    ++frames;
  }
  const double drawCalls = static_cast<double>(renderer->getDrawnBatches());
  scene->onExit();
  scene->cleanup();
  // What the frames made goes while the director that drew them is still there.
  AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
  state.counters["draw_calls_per_frame"] = frames ? drawCalls / static_cast<double>(frames) : 0;
}

// What every frame below pays before drawing anything: clearing and finishing a 1024 x 768 frame.
void BM_EmptyFrame(benchmark::State& state) {
  AutoreleasePool pool("bench");
  OffscreenDirector offscreen(kWidth, kHeight);
  if (!offscreen.ready()) return state.SkipWithError("no GL context");
  renderFrames(state, offscreen.director(), Scene::create());
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_1000SpritesFromTheSheet(benchmark::State& state) {
  AutoreleasePool pool("bench");
  OffscreenDirector offscreen(kWidth, kHeight);
  if (!offscreen.ready()) return state.SkipWithError("no GL context");
  Sheet sheet;
  Scene* scene = Scene::create();
  for (int i = 0; i < kViews; ++i) {
    Sprite* sprite = Sprite::createFromFrameName(Sheet::name(i));
    sprite->setPosition(Sheet::place(i));
    scene->addChild(sprite);
  }
  renderFrames(state, offscreen.director(), scene);
}
BENCHMARK(BM_1000SpritesFromTheSheet)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_1000ImageViewsFromTheSheet(benchmark::State& state) {
  AutoreleasePool pool("bench");
  OffscreenDirector offscreen(kWidth, kHeight);
  if (!offscreen.ready()) return state.SkipWithError("no GL context");
  Sheet sheet;
  Scene* scene = Scene::create();
  addImageViews(scene, Vec2::ZERO);
  renderFrames(state, offscreen.director(), scene);
}
BENCHMARK(BM_1000ImageViewsFromTheSheet)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_1000ImageViewsInAStencilClippedLayout(benchmark::State& state) {
  AutoreleasePool pool("bench");
  OffscreenDirector offscreen(kWidth, kHeight);
  if (!offscreen.ready()) return state.SkipWithError("no GL context");
  addStencil(kWidth, kHeight);
  Sheet sheet;
  Scene* scene = Scene::create();
  ui::Layout* layout = ui::Layout::create();
  layout->setContentSize(Size(kWidth / 2, kHeight / 2));
  layout->setPosition(Vec2(kWidth / 4, kHeight / 4));
  layout->setClippingEnabled(true);
  scene->addChild(layout);
  addImageViews(layout, layout->getPosition());
  renderFrames(state, offscreen.director(), scene);
}
BENCHMARK(BM_1000ImageViewsInAStencilClippedLayout)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The 20 buttons of the tap below, each with its (empty) title label, drawn.
void BM_20ButtonsFrame(benchmark::State& state) {
  AutoreleasePool pool("bench");
  OffscreenDirector offscreen(kWidth, kHeight);
  if (!offscreen.ready()) return state.SkipWithError("no GL context");
  Sheet sheet;
  Scene* scene = Scene::create();
  for (int i = 0; i < 20; ++i) {
    ui::Button* button =
        ui::Button::create(Sheet::name(i), Sheet::name(i + 1), "", ui::Widget::TextureSource::FRAME_NAME);
    button->setPosition(Vec2(static_cast<float>(40 + i * 40), 100));
    scene->addChild(button);
  }
  renderFrames(state, offscreen.director(), scene);
}
BENCHMARK(BM_20ButtonsFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_TapOneOf20Buttons(benchmark::State& state) {
  AutoreleasePool pool("bench");
  OffscreenDirector offscreen(kWidth, kHeight);
  if (!offscreen.ready()) return state.SkipWithError("no GL context");
  Sheet sheet;
  Scene* scene = Scene::create();
  int clicks = 0;
  for (int i = 0; i < 20; ++i) {
    ui::Button* button =
        ui::Button::create(Sheet::name(i), Sheet::name(i + 1), "", ui::Widget::TextureSource::FRAME_NAME);
    button->setPosition(Vec2(static_cast<float>(40 + i * 40), 100));
    button->setClickCallback([&clicks](Ref*) { ++clicks; });
    scene->addChild(button);
  }
  Director* director = offscreen.director();
  director->runWithScene(scene);
  director->drawScene();
  Touch* touch = new Touch();
  touch->setTouchInfo(0, 40 + 19 * 40, static_cast<float>(kHeight - 100));  // the last button, in the view
  EventDispatcher* dispatcher = director->getEventDispatcher();
  for (auto _ : state) {
    for (EventTouch::Phase phase : {EventTouch::Phase::Began, EventTouch::Phase::Ended}) {
      EventTouch event;
      event.setEventCode(phase);
      event.setTouches({touch});
      dispatcher->dispatchEvent(&event);
    }
  }
  touch->release();
  pool.clear();
  if (clicks != state.iterations()) state.SkipWithError("a tap did not click");
}
BENCHMARK(BM_TapOneOf20Buttons)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
