#pragma once

#include "ioskit/Geometry.h"

namespace ioskit {

// The main screen. Its bounds are in points, oriented as the interface is; pixels = points x scale.
// Chosen by IOSKIT_SCREEN ("WIDTHxHEIGHT" in points, default 568x320, a landscape phone) and IOSKIT_SCALE
// (1 to 4, default 2); bad values are logged and replaced by the defaults.
class Screen {
 public:
  static Screen& main();

  Rect bounds() const { return Rect{{0, 0}, size_}; }
  double scale() const { return scale_; }
  // Bounds in whole pixels, as the window and the GL surface are sized.
  int pixelWidth() const;
  int pixelHeight() const;

  // Rotation between portrait and landscape swaps the sides; tests also pin a size with it.
  void setSize(Size size) { size_ = size; }
  void setScale(double scale) { scale_ = scale; }
  // Reads the environment again (tests change it between cases).
  void reload();

 private:
  Screen();
  Size size_;
  double scale_ = 2;
};

}  // namespace ioskit
