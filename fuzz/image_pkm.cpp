// Arbitrary bytes through the PKM (ETC1) reader.
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mirelo::fuzz::runReader(data, size, [](mirelo::Image* image, const uint8_t* d, size_t n) {
    return image->initWithETCData(d, n);
  });
  return 0;
}
