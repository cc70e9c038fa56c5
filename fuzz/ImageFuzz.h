#pragma once

// Shared by the image fuzz targets: runs one reader over the input and checks what a success promises.
#include <cstddef>
#include <cstdint>

#include <string>

#include "mirelo/foundation/Configuration.h"
#include "mirelo/platform/Image.h"

namespace mirelo::fuzz {

// Reads the first and the last byte, so that a block shorter than reported is an address error.
inline void touch(const unsigned char* bytes, int64_t length) {
  if (bytes == nullptr || length <= 0) __builtin_trap();
  volatile unsigned char sink = bytes[0];
  sink = bytes[length - 1];
  (void)sink;
}

// A pretend GL whose extensions the fuzz input picks, so Configuration reports the chosen abilities.
struct FuzzGL {
  static inline std::string extensions;
  static const unsigned char* getString(unsigned int name) {
    return reinterpret_cast<const unsigned char*>(name == 0x1F03 /* GL_EXTENSIONS */ ? extensions.c_str()
                                                                                     : "fuzz");
  }
  static void getIntegerv(unsigned int, int*) {}
};

// The first input byte picks what the device supports, so both the kept and the decoded paths of the
// texture containers are reached. Without bit 16 no GL information is gathered (no NPOT either).
inline void chooseSupport(uint8_t bits) {
  Configuration::destroyInstance();
  if (bits & 16) {
    FuzzGL::extensions.clear();
    if (bits & 1) FuzzGL::extensions += " GL_IMG_texture_compression_pvrtc";
    if (bits & 2) FuzzGL::extensions += " GL_EXT_texture_compression_s3tc";
    if (bits & 4) FuzzGL::extensions += " GL_AMD_compressed_ATC_texture";
    if (bits & 8) FuzzGL::extensions += " GL_IMG_texture_format_BGRA888";
    Configuration::getInstance()->gatherGLInfo({FuzzGL::getString, FuzzGL::getIntegerv});
  }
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
