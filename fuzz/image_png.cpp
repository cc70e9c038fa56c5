// Arbitrary bytes through the PNG reader.
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mirelo::fuzz::runReader(data, size, [](mirelo::Image* image, const uint8_t* d, size_t n) {
    return image->initWithPngData(d, n);
  });
  return 0;
}
