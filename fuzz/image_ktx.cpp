// Arbitrary bytes through the KTX reader; the first byte picks the device's texture support.
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  mirelo::fuzz::chooseSupport(data[0]);
  mirelo::fuzz::runReader(data + 1, size - 1, [](mirelo::Image* image, const uint8_t* d, size_t n) {
    return image->initWithATITCData(d, n);
  });
  return 0;
}
