// One frame of the play screen on the headless backend, through the game's own launch steps: a full level
// (twenty things, two mice walking), the claw swinging, a popup flying and the money label counting up.
// The CPU column is the main thread's time per frame (Mesa's rasteriser threads are not in it); the
// counters give the draw calls per frame, and one frame's draw calls are listed by the texture they draw.
// First, the heap allocations and frees per frame, by whose code asked for them (the engine and the
// game, or the GL driver): of steady frames (the claw swinging, the mice walking) and of the frames in
// which the money label counts up after a catch. Run as a user runs the game: no allocator setting.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/HeapCounter.h"
#include "game/GameLayer.h"
#include "game/ItemKind.h"
#include "game/Score.h"
#include "game/Singleton.h"
#include "ioskit/Headless.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/TextureCache.h"
#include "mirelo/scene/Director.h"
#include "tests/support/GameDriver.h"

namespace {

using namespace mirelo;

// Twenty things as a late level has them: gold of every size, rocks, diamonds, bags, bones, a skull,
// TNT and two mice.
constexpr const char* kLevel =
    "vangsieulon,120,300\nvanglon,500,250\nvangvua,300,180\nvangvua,620,380\nvangnho,80,140\n"
    "vangnho,420,120\ndalon,200,240\ndalon,560,150\ndanho,380,330\ndanho,60,400\n"
    "kimcuong,250,420\nkimcuong2,450,410\ntuimayman,160,90\ntuimayman,600,90\nxuongnho,330,260\n"
    "xuonglon,520,320\ntnt,290,380\nvangnho,640,230\nmouse1,200,350\nmouse2,470,200\n";

// Every draw call goes through the engine's GL table: count them there, with the texture bound to unit 0.
struct DrawLog {
  int64_t calls = 0;
  bool skipDraws = false;  // count, but leave the rasteriser idle
  bool listing = false;
  GLuint unit = 0;
  GLuint bound[8] = {};
  std::vector<GLuint> textures;  // per draw, while listing
};
DrawLog drawLog;
GLFunctions realGL;

void noteDraw() {
  ++drawLog.calls;
  if (drawLog.listing) drawLog.textures.push_back(drawLog.bound[0]);
}

void installCounters() {
  realGL = gl();
  gl().activeTexture = [](GLenum unit) {
    drawLog.unit = (unit - GL_TEXTURE0) & 7;
    realGL.activeTexture(unit);
  };
  gl().bindTexture = [](GLenum target, GLuint name) {
    if (target == GL_TEXTURE_2D) drawLog.bound[drawLog.unit] = name;
    realGL.bindTexture(target, name);
  };
  gl().drawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
    noteDraw();
    if (!drawLog.skipDraws) realGL.drawElements(mode, count, type, indices);
  };
  gl().drawArrays = [](GLenum mode, GLint first, GLsizei count) {
    noteDraw();
    if (!drawLog.skipDraws) realGL.drawArrays(mode, first, count);
  };
}

// Texture names to the files they came from, read from the cache's own description.
std::map<GLuint, std::string> textureFiles() {
  std::map<GLuint, std::string> files;
  std::istringstream lines(Director::getInstance()->getTextureCache()->describeTextures());
  for (std::string line; std::getline(lines, line);) {
    const size_t close = line.find('"', 1);
    const size_t id = line.find(" id=");
    if (line.empty() || line[0] != '"' || close == std::string::npos || id == std::string::npos) continue;
    std::string file = line.substr(1, close - 1);
    file = file.substr(file.find_last_of('/') + 1);
    files[static_cast<GLuint>(std::stoul(line.substr(id + 4)))] = file;
  }
  return files;
}

pelvarin::GameLayer* layer = nullptr;

// Keeps the money label counting, and one popup (no more) in the air.
void keepTheLabelCounting() {
  if (layer->getShownMoney() != pelvarin::Singleton::getInstance().money) return;
  bool flying = false;
  for (Node* child : layer->getChildren()) flying = flying || dynamic_cast<pelvarin::Score*>(child);
  layer->collectItem(pelvarin::SmallGold, 250);
  if (flying) layer->removeChild(layer->getChildren().back());
  layer->onPopupArrived(nullptr);
}

void BM_PlayScreenFrame(benchmark::State& state) {
  drawLog.skipDraws = state.range(0) == 0;
  if (!layer) {
    state.SkipWithError("the play screen did not open");
    return;
  }
  const int64_t before = drawLog.calls;
  int64_t frames = 0;
  for (auto _ : state) {
    keepTheLabelCounting();
    ioskit::Headless::step(1);
    ++frames;
  }
  state.counters["draw_calls_per_frame"] = frames ? static_cast<double>(drawLog.calls - before) / frames : 0;
  state.counters["things"] = static_cast<double>(layer->getItems().size());
  drawLog.skipDraws = false;
}
// Argument 1: the whole frame. Argument 0: the same frame with the draw calls counted but not made, so
// that what is left is the game's and the engine's own work (and the GL state calls around the draws).
BENCHMARK(BM_PlayScreenFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  setenv("IOSKIT_BACKEND", "headless", 0);
  setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  char folder[] = "/tmp/play-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string levelFile = std::string(folder) + "/level1.txt";
  std::ofstream(levelFile) << kLevel;

  FileUtils::getInstance()->setSearchPaths({folder});
  pelvarin::Singleton::getInstance().resetRun();
  support::GameDriver game;
  if (game.start({1136, 640, 2}, [] { return pelvarin::GameLayer::createScene(); }))
    layer = game.find<pelvarin::GameLayer>();
  installCounters();
  // The level's clock stands still (as under the pause panel), so that the level never ends while measured.
  if (layer) layer->setPaused(true);
  game.step(30);

  if (layer) {
    // One frame's draw calls, by what they draw.
    keepTheLabelCounting();
    drawLog.listing = true;
    ioskit::Headless::step(1);
    drawLog.listing = false;
    const std::map<GLuint, std::string> files = textureFiles();
    std::printf("one frame, 1136 x 640, %zu things: %zu draw calls\n", layer->getItems().size(),
                drawLog.textures.size());
    for (GLuint texture : drawLog.textures) {
      auto file = files.find(texture);
      std::printf("  %s\n", file != files.end() ? file->second.c_str() : "(a font page)");
    }
  }

  if (layer) {
    auto report = [](const char* what, const benchheap::Counts& counts, int64_t frames) {
      std::printf("heap per frame, %s (%lld frames): %s\n", what, static_cast<long long>(frames),
                  benchheap::perFrame(counts, frames).c_str());
      for (const auto& [site, count] : counts.ourSites)
        std::printf("  allocated by the game or the engine at %s: %lld\n", site.c_str(),
                    static_cast<long long>(count));
    };
    // A catch (its popup and pay-out, never counted), then the frames in which the label counts up (counted
    // when asked); returns how many there were.
    auto countUp = [](bool counted) {
      layer->collectItem(pelvarin::SmallGold, 250);
      layer->onPopupArrived(nullptr);
      ioskit::Headless::step(1);
      if (counted) benchheap::start();
      int64_t frames = 0;
      while (layer->getShownMoney() != pelvarin::Singleton::getInstance().money && frames < 600) {
        ioskit::Headless::step(1);
        ++frames;
      }
      return frames;
    };
    // Unmeasured: the popups of the frames above land, and a first count-up draws the digits it needs.
    ioskit::Headless::step(120);
    countUp(false);
    ioskit::Headless::step(120);
    constexpr int64_t kSteadyFrames = 120;
    benchheap::start();
    ioskit::Headless::step(kSteadyFrames);
    report("steady", benchheap::stop(), kSteadyFrames);
    const int64_t counting = countUp(true);
    report("money label counting up", benchheap::stop(), counting);
  }

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  gl() = realGL;
  layer = nullptr;
  game.stop();
  unlink(levelFile.c_str());
  rmdir(folder);
  return 0;
}
