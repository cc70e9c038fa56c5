#pragma once

#include <memory>
#include <vector>

#include "ioskit/Geometry.h"

namespace ioskit {

class Bitmap;
class View;

// The images that views show above the GL frame (a banner, a sheet, a full-screen advertisement): the
// contents of their layers, composited over the presented frame in the window and in captures.
class Overlay {
 public:
  struct Image {
    std::shared_ptr<const Bitmap> contents;
    Rect pixels;  // where it goes, in pixels of the target
  };

  // The contents of the visible views under root (itself included), in drawing order: a view before its
  // subviews, subviews in order. Hidden views hide their subviews too. Positions are window points
  // scaled by scaleX and scaleY.
  static std::vector<Image> collect(const View* root, double scaleX, double scaleY);
  // The application's key window over a frame of the screen (scaled from points to the frame's pixels):
  // what the screen shows. Nothing changes without an application, a key window or view contents.
  static void compositeKeyWindow(Bitmap& frame);
};

}  // namespace ioskit
