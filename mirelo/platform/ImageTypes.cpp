/*
 * Maps pixel formats to bits per pixel and tells compressed formats apart by their numeric range
 * in the enum.
 */
#include "mirelo/platform/ImageTypes.h"

namespace mirelo {

int32_t pixelFormatBitsPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::BGRA8888:
    case PixelFormat::RGBA8888:
      return 32;
    case PixelFormat::RGB888:
      return 24;
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB5A1:
    case PixelFormat::RGB565:
    case PixelFormat::AI88:
      return 16;
    case PixelFormat::A8:
    case PixelFormat::I8:
      return 8;
    case PixelFormat::PVRTC4:
    case PixelFormat::PVRTC4A:
      return 4;
    case PixelFormat::PVRTC2:
    case PixelFormat::PVRTC2A:
      return 2;
    default:
      return 0;
  }
}

bool isCompressedPixelFormat(PixelFormat format) {
  // The range test relies on PVRTC4 (10) through ATC_INTERPOLATED_ALPHA (20) being contiguous, so
  // NONE, AUTO and the uncompressed values 1 to 9 give false.
  const auto value = static_cast<int32_t>(format);
  return value >= static_cast<int32_t>(PixelFormat::PVRTC4) &&
         value <= static_cast<int32_t>(PixelFormat::ATC_INTERPOLATED_ALPHA);
}

}  // namespace mirelo
