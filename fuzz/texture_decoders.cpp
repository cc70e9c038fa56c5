// The CPU texture decoders on arbitrary blocks: a 4-byte prefix gives the size and the decoder, the rest
// is the compressed data. The output is sized exactly, so any write or read out of bounds is caught.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "mirelo/platform/TextureDecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mirelo;
  if (size < 4) return 0;
  const uint32_t width = 1u + (data[0] % 64);
  const uint32_t height = 1u + (data[1] % 64);
  const int kinds[3] = {1, 3, 5};
  const int kind = kinds[data[2] % 3];
  const uint8_t* blocks = data + 4;
  const size_t length = size - 4;
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
  switch (data[3] % 5) {
    case 0:
      decodeEtc1Image(blocks, length, out.data(), width, height, 3, width * 3);
      break;
    case 1:
      decodeEtc1Image(blocks, length, out.data(), width, height, 2, width * 2);
      break;
    case 2:
      decodeS3tcImage(blocks, length, out.data(), width, height, kind);
      break;
    case 3:
      decodeAtcImage(blocks, length, out.data(), width, height, kind);
      break;
    default: {
      // PVRTC wants powers of two; round the size down to one.
      uint32_t w = 1;
      uint32_t h = 1;
      while (w * 2 <= width) w *= 2;
      while (h * 2 <= height) h *= 2;
      decodePvrtcImage(blocks, length, w, h, out.data(), data[2] & 1);
      break;
    }
  }
  return 0;
}
