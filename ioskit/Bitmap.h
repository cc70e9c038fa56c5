#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ioskit/Geometry.h"

namespace ioskit {

// An RGBA8888 image, rows top first: captured frames and test images. PNG in and out through libpng.
class Bitmap {
 public:
  using Pixel = std::array<uint8_t, 4>;

  Bitmap() = default;
  // Zeroed (transparent black); sizes below 0 give an empty bitmap.
  Bitmap(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }
  uint8_t* data() { return pixels_.data(); }
  const uint8_t* data() const { return pixels_.data(); }

  // (x, y) from the top left; outside the bitmap reads as zero and writes are dropped.
  Pixel pixel(int x, int y) const;
  void setPixel(int x, int y, Pixel p);
  // Reverses the row order (GL reads rows bottom first).
  void flipVertically();
  // Multiplies colour by alpha, as layer contents and blending expect.
  void premultiply();
  // Composites a premultiplied image over this one (source over), scaled into the destination rectangle
  // (in this bitmap's pixels; clipped to it) with bilinear filtering.
  void drawImage(const Bitmap& image, Rect destination);

  bool writePNG(const std::string& path) const;
  // False (logged) for a missing or broken file; the bitmap is left as it was then.
  static bool readPNG(const std::string& path, Bitmap& out);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace ioskit
