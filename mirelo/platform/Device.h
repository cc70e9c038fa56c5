#pragma once

#include <cstddef>

#include "mirelo/foundation/ByteBuffer.h"
#include "mirelo/text/SystemFontDefinition.h"

namespace mirelo {

// The engine's services that depend on the device: the accelerometer switch and interval, and text drawn
// with the platform's fonts into an RGBA bitmap (system-font labels).
class Device {
 public:
  // Sides of a rasterised text bitmap must stay below this many pixels: callers keep sizes as 16-bit values.
  static constexpr int kMaxTextBitmapSide = 32768;

  static void setAccelerometerEnabled(bool enabled);
  static void setAccelerometerInterval(float seconds);

  // Draws UTF-8 text into premultiplied RGBA8888 pixels, rows top first. alignment: the low four bits give
  // the horizontal alignment (1 left, 2 right, 3 centre; anything else left), the next four the vertical one
  // (1 top, 2 bottom, 3 centre). The definition's dimensions ask for a box (0 on a side: as large as the text
  // needs); the text is wrapped by words to the box's width. With a stroke, a margin of the stroke size
  // rounded up surrounds the text on every side. On success width and height receive the bitmap's
  // size and premultiplied true; on failure (null text, no font, a box or stroke size that cannot be
  // honoured, nothing to draw, no memory) the buffer is empty and the out-arguments are left alone.
  static ByteBuffer rasterizeText(const char* text, const SystemFontDefinition& definition, int alignment,
                                  int& width, int& height, bool& premultiplied);

  // The bitmap rasterizeText would make for the same arguments: its size in pixels and in bytes.
  struct TextBitmapSize {
    int width = 0;
    int height = 0;
    size_t byteLength = 0;
  };
  // Lays the text out as rasterizeText does and stops before reserving the bitmap; false where
  // rasterizeText fails for anything but memory.
  static bool measureTextBitmap(const char* text, const SystemFontDefinition& definition, int alignment,
                                TextBitmapSize& size);
};

}  // namespace mirelo
