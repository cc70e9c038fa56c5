// Unpacking of compressed image files and the UTF-8 to UTF-16 conversion every label text goes through.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mirelo/foundation/Compression.h"
#include "mirelo/foundation/TextUtils.h"

namespace {

// Image-like content: rows of slowly changing bytes, as a texture compresses.
std::vector<unsigned char> compressedImage(size_t size) {
  std::vector<unsigned char> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<unsigned char>((i / 7) ^ (i >> 12));
  uLongf packedSize = compressBound(data.size());
  std::vector<unsigned char> packed(packedSize);
  compress2(packed.data(), &packedSize, data.data(), data.size(), 6);
  packed.resize(packedSize);
  return packed;
}

// The first buffer is 256 KiB: larger outputs pay for each doubling.
void BM_InflateMemory(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const std::vector<unsigned char> packed = compressedImage(size);
  for (auto _ : state) {
    unsigned char* out = nullptr;
    benchmark::DoNotOptimize(mirelo::inflateMemory(packed.data(), packed.size(), &out));
    std::free(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_InflateMemory)->Arg(64 << 10)->Arg(1 << 20)->Arg(4 << 20);

void BM_Utf8ToUtf16(benchmark::State& state) {
  std::string text;
  while (text.size() < 200) text += "Gold $1250 \xE2\x80\x94 \xE9\x87\x91 ";
  std::u16string out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mirelo::TextUtils::utf8ToUtf16(text, out));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8ToUtf16);

}  // namespace

BENCHMARK_MAIN();
