// System-font text as labels ask for it: a one-line score text, and a wrapped hint in a box with an outline.
#include <benchmark/benchmark.h>

#include "mirelo/platform/Device.h"

namespace {

// Each iteration rasterizes the same text; the call fills in width, height and premultiplied, so
// the pixels counter reports the size of the last image made, and it stays 0 when the loop never
// ran.
void rasterize(benchmark::State& state, const char* text, const mirelo::SystemFontDefinition& definition,
               int alignment) {
  int width = 0, height = 0;
  bool premultiplied = false;
  for (auto _ : state) {
    mirelo::ByteBuffer pixels =
        mirelo::Device::rasterizeText(text, definition, alignment, width, height, premultiplied);
    benchmark::DoNotOptimize(pixels.getBytes());
  }
  state.counters["pixels"] = static_cast<double>(width) * height;
}

void BM_RasterizeOneLine(benchmark::State& state) {
  mirelo::SystemFontDefinition d;
  d.fontName = "Helvetica";
  d.fontSize = 36;
  rasterize(state, "Money: $12345", d, 0x11);
}
BENCHMARK(BM_RasterizeOneLine);

void BM_RasterizeWrappedWithStroke(benchmark::State& state) {
  mirelo::SystemFontDefinition d;
  d.fontName = "Marker Felt.ttf";
  d.fontSize = 58;
  // The hint gets a box of 454 x 115 to be laid out in, unlike the one-line score text, which sets
  // no dimensions.
  d.dimensions = {454, 115};
  d.strokeEnabled = true;
  d.strokeSize = 2;
  rasterize(state, "Double click to buy the item!!! The shop sells one-level boosts and dynamite.", d, 0x33);
}
BENCHMARK(BM_RasterizeWrappedWithStroke);

}  // namespace

BENCHMARK_MAIN();
