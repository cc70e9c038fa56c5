#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace mirelo {

// Result codes of loadTgaImage.
enum TgaStatus : int32_t {
  TGA_OK = 0,
  TGA_ERROR_READING_FILE = 2,
  TGA_ERROR_INDEXED_COLOR = 3,
  TGA_ERROR_MEMORY = 4,
  TGA_ERROR_UNSUPPORTED = 5,
};

// A decoded TGA: pixels top row first, 24- and 32-bit pixels as RGB(A) bytes, 16-bit pixels converted
// to RGB5A1 values (red in the top five bits, alpha in bit 0), 8-bit pixels as gray.
struct TgaImage {
  int32_t status = TGA_OK;
  uint8_t imageType = 0;
  uint8_t pixelDepth = 0;
  int16_t width = 0;
  int16_t height = 0;
  unsigned char* pixels = nullptr;  // malloc'ed, width x height x depth / 8 bytes
  bool flipped = false;
};

// Reads true-colour (types 2 and 10) and gray (type 3) TGA files of depth 8, 16, 24 or 32. The identity
// field and any colour map are skipped, run-length packets never write past the image, and data that
// ends before the image is complete fails. A size that acceptsSize (when given) refuses fails before any
// pixel memory is reserved. The result is malloc'ed; release it with freeTgaImage.
TgaImage* loadTgaImage(const unsigned char* bytes, size_t length,
                       const std::function<bool(int32_t width, int32_t height)>& acceptsSize = nullptr);
void freeTgaImage(TgaImage* image);

}  // namespace mirelo
