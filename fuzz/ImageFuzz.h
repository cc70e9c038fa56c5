#pragma once

// Shared by the image fuzz targets: runs one reader over the input and checks what a success promises.
#include <cstddef>
#include <cstdint>

#include "mirelo/platform/Image.h"

namespace mirelo::fuzz {

// Reads the first and the last byte, so that a block shorter than reported is an address error.
inline void touch(const unsigned char* bytes, int64_t length) {
  if (bytes == nullptr || length <= 0) __builtin_trap();
  volatile unsigned char sink = bytes[0];
  sink = bytes[length - 1];
  (void)sink;
}

// The first input byte picks what the device pretends to support, so both the kept and the decoded
// paths of the texture containers are reached.
inline void chooseSupport(uint8_t bits) {
  TextureFormatSupport support;
  support.pvrtc = bits & 1;
  support.s3tc = bits & 2;
  support.atitc = bits & 4;
  support.bgra8888 = bits & 8;
  support.npot = bits & 16;
  Image::setTextureFormatSupport(support);
  Image::setPVRImagesHavePremultipliedAlpha(bits & 32);
}

template <typename Reader>
void runReader(const uint8_t* data, size_t size, Reader read) {
  auto* image = new Image();
  if (read(image, data, size)) {
    if (image->getWidth() < 1 || image->getWidth() > Image::kMaxSide || image->getHeight() < 1 ||
        image->getHeight() > Image::kMaxSide) {
      __builtin_trap();
    }
    touch(image->getPixelData(), image->getPixelDataLength());
    const int32_t bits = pixelFormatBitsPerPixel(image->getRenderPixelFormat());
    if (image->getLevelCount() == 0 && !image->isCompressed()) {
      // A plain decoded picture holds exactly its pixels.
      if (image->getPixelDataLength() !=
          static_cast<int64_t>(image->getWidth()) * image->getHeight() * bits / 8) {
        __builtin_trap();
      }
    }
    for (int32_t i = 0; i < image->getLevelCount(); ++i) {
      touch(image->getLevels()[i].address, image->getLevels()[i].length);
    }
  }
  image->release();
}

}  // namespace mirelo::fuzz
