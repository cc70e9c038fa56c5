#pragma once

// The scene both window benchmarks draw (the engine through Sprite, the plain GLES2 program by hand), and
// how each measures its frames. Nothing here depends on the engine, so that the plain program stays plain.

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/support/Clock.h"

namespace windowbench {

// The window: a 568 x 320 point screen at scale 2.
constexpr int kWidth = 1136;
constexpr int kHeight = 640;
// One sheet of 16 x 16 cells.
constexpr int kSheet = 256;
constexpr int kCell = 16;
constexpr int kCells = (kSheet / kCell) * (kSheet / kCell);
// The most quads one draw call of 16-bit indices reaches (65,536 vertices); more are drawn in parts.
constexpr int kMaxAtlasQuads = 16384;

// Opaque RGBA pixels of the sheet, a busy pattern so that a misplaced cell shows.
inline std::vector<unsigned char> sheetPixels() {
  std::vector<unsigned char> pixels(kSheet * kSheet * 4);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = (i % 4 == 3) ? 255 : static_cast<unsigned char>((i * 37) ^ (i >> 9));
  return pixels;
}

// Sprite i shows cell i % kCells; its centre at frame f moves across the window and wraps.
inline int cellOf(int i) {
  return i % kCells;
}
inline void centreAt(int i, long frame, float& x, float& y) {
  const float baseX = static_cast<float>(i * 7 % kWidth);
  const float baseY = static_cast<float>(i * 13 % kHeight);
  x = std::fmod(baseX + static_cast<float>(frame * (1 + i % 7)), static_cast<float>(kWidth));
  y = std::fmod(baseY + static_cast<float>(frame * (1 + i % 5)), static_cast<float>(kHeight));
}

// Wall time and the CPU time of the calling (main) thread and of the whole process over a run of frames.
class FrameMeter {
 public:
  void start() { begin_ = now(); }
  // Prints the per-frame figures and the peak resident size as one line the driver reads.
  void report(long frames) const {
    const Sample end = now();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double n = frames > 0 ? static_cast<double>(frames) : 1;
    std::printf("RESULT frames=%ld wall_ms=%.4f thread_cpu_ms=%.4f process_cpu_ms=%.4f peak_rss_kb=%ld\n",
                frames, (end.wall - begin_.wall) / n, (end.thread - begin_.thread) / n,
                (end.process - begin_.process) / n, usage.ru_maxrss);
    std::fflush(stdout);
  }

 private:
  struct Sample {
    double wall = 0, thread = 0, process = 0;
  };
  static Sample now() {
    return {benchclock::monotonicMs(), benchclock::threadCpuMs(), benchclock::processCpuMs()};
  }
  Sample begin_;
};

// Frames drawn before measuring (caches, first uploads) and frames measured, unless the driver says.
constexpr long kWarmupFrames = 30;
constexpr long kMeasuredFrames = 300;

}  // namespace windowbench
