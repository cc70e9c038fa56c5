#pragma once

#include <cstdint>

namespace mirelo {

// Pixel layouts of decoded images and textures. Values 10 and up are compressed data kept for the GPU.
enum class PixelFormat : int32_t {
  NONE = -1,
  AUTO = 0,
  BGRA8888 = 1,
  RGBA8888 = 2,
  RGB888 = 3,
  RGB565 = 4,
  A8 = 5,
  I8 = 6,
  AI88 = 7,
  RGBA4444 = 8,
  RGB5A1 = 9,
  PVRTC4 = 10,
  PVRTC4A = 11,
  PVRTC2 = 12,
  PVRTC2A = 13,
  ETC = 14,
  S3TC_DXT1 = 15,
  S3TC_DXT3 = 16,
  S3TC_DXT5 = 17,
  ATC_RGB = 18,
  ATC_EXPLICIT_ALPHA = 19,
  ATC_INTERPOLATED_ALPHA = 20,
};

// The file type an Image recognised from the content.
enum class ImageFormat : int32_t {
  JPG = 0,
  PNG = 1,
  TIFF = 2,
  WEBP = 3,
  PVR = 4,
  ETC = 5,
  S3TC = 6,
  ATITC = 7,
  TGA = 8,
  RAW_DATA = 9,
  UNKNOWN = 10,
};

// Bits one pixel takes in the formats a texture can be uploaded from (the 13 formats of the texture
// pixel-format table); 0 for every other value, which is how callers learn a format is not uploadable.
int32_t pixelFormatBitsPerPixel(PixelFormat format);

// True for the formats that hold compressed blocks (PVRTC, ETC, S3TC, ATC).
bool isCompressedPixelFormat(PixelFormat format);

}  // namespace mirelo
