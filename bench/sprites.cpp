// A frame of 10,000 sprites from one sheet, every sprite moved every frame: drawing themselves (the renderer
// merges their quads into few draw calls) and through one sprite batch node. The counters give the draw
// calls per frame. Rendering is on Mesa's software rasteriser, so the time includes the GPU's share.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/OffscreenDirector.h"
#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/render/Texture2D.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/scene/Sprite.h"
#include "mirelo/scene/SpriteBatchNode.h"
#include "mirelo/scene/SpriteFrame.h"

namespace {

using namespace mirelo;

constexpr int kSprites = 10000;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Every draw call the engine makes goes through its GL table: count them there.
int64_t drawCalls = 0;
decltype(GLFunctions::drawElements) realDrawElements = nullptr;
decltype(GLFunctions::drawArrays) realDrawArrays = nullptr;
void countingDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  ++drawCalls;
  realDrawElements(mode, count, type, indices);
}
void countingDrawArrays(GLenum mode, GLint first, GLsizei count) {
  ++drawCalls;
  realDrawArrays(mode, first, count);
}

// A context, a framebuffer, a director drawing into it, and a 256 x 256 sheet of 16 x 16 frames.
struct World {
  World() {
    if (!offscreen.ready()) return;
    director = offscreen.director();
    std::vector<unsigned char> pixels(256 * 256 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>((i * 37) ^ (i >> 9));
    texture = new Texture2D();
    texture->initFromData(pixels.data(), pixels.size(), PixelFormat::RGBA8888, 256, 256, Size(256, 256));
    for (int i = 0; i < 256; ++i) {
      SpriteFrame* frame = SpriteFrame::create(texture, Rect((i % 16) * 16.0f, (i / 16) * 16.0f, 16, 16),
                                               i % 3 == 0, Vec2(), Size(16, 16));
      frame->retain();
      frames.push_back(frame);
    }
    ok = true;
  }
  ~World() {
    for (SpriteFrame* frame : frames) frame->release();
    if (texture) texture->release();
  }

  // 10,000 sprites of the sheet under parent.
  std::vector<Sprite*> populate(Node* parent) {
    std::vector<Sprite*> sprites;
    for (int i = 0; i < kSprites; ++i) {
      Sprite* sprite = Sprite::createFromFrame(frames[static_cast<size_t>(i) % frames.size()]);
      sprite->setPosition(Vec2(static_cast<float>(i * 7 % kWidth), static_cast<float>(i * 13 % kHeight)));
      parent->addChild(sprite);
      sprites.push_back(sprite);
    }
    return sprites;
  }

  void frame(benchmark::State& state, Scene* scene, const std::vector<Sprite*>& sprites) {
    Renderer* renderer = director->getRenderer();
    scene->onEnter();
    float shift = 0;
    int64_t frames = 0;
    realDrawElements = gl().drawElements;
    realDrawArrays = gl().drawArrays;
    gl().drawElements = countingDrawElements;
    gl().drawArrays = countingDrawArrays;
    drawCalls = 0;
    for (auto _ : state) {
      shift = shift == 0 ? 1 : 0;
      for (Sprite* sprite : sprites)
        sprite->setPosition(sprite->getPosition() + Vec2(shift - 0.5f, 0.5f - shift));
      glClear(GL_COLOR_BUFFER_BIT);
      scene->render(renderer);
      glFinish();
      ++frames;
    }
    gl().drawElements = realDrawElements;
    gl().drawArrays = realDrawArrays;
    scene->onExit();
    scene->cleanup();
    state.counters["draw_calls_per_frame"] = frames ? static_cast<double>(drawCalls) / frames : 0;
    state.counters["sprites"] = kSprites;
  }

  OffscreenDirector offscreen{kWidth, kHeight};
  Director* director = nullptr;
  Texture2D* texture = nullptr;
  std::vector<SpriteFrame*> frames;
  bool ok = false;
};

void BM_10000SpritesSelfRendered(benchmark::State& state) {
  AutoreleasePool pool("bench");
  World world;
  if (!world.ok) {
    state.SkipWithError("no GL context");
    return;
  }
  Scene* scene = Scene::create();
  const std::vector<Sprite*> sprites = world.populate(scene);
  world.frame(state, scene, sprites);
}
BENCHMARK(BM_10000SpritesSelfRendered)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_10000SpritesBatched(benchmark::State& state) {
  AutoreleasePool pool("bench");
  World world;
  if (!world.ok) {
    state.SkipWithError("no GL context");
    return;
  }
  Scene* scene = Scene::create();
  SpriteBatchNode* batch = SpriteBatchNode::createFromTexture(world.texture, kSprites);
  scene->addChild(batch);
  const std::vector<Sprite*> sprites = world.populate(batch);
  world.frame(state, scene, sprites);
}
BENCHMARK(BM_10000SpritesBatched)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
