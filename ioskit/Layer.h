#pragma once

#include <memory>

#include "ioskit/Geometry.h"

namespace ioskit {

class Bitmap;

// The backing layer of a view: its bounds in points and the scale that turns them into pixels. The view
// keeps both in step with its own frame and content scale.
class Layer {
 public:
  virtual ~Layer() = default;

  Rect bounds() const { return bounds_; }
  void setBounds(Rect bounds) { bounds_ = bounds; }
  double contentsScale() const { return contentsScale_; }
  void setContentsScale(double scale) { contentsScale_ = scale; }
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }

  // An image shown stretched over the layer's bounds, above whatever the views below show (premultiplied
  // RGBA). Contents are never changed in place: a new image is a new object, so a presenter may cache by it.
  const std::shared_ptr<const Bitmap>& contents() const { return contents_; }
  void setContents(std::shared_ptr<const Bitmap> contents) { contents_ = std::move(contents); }

  // Size of the backing store in whole pixels (bounds x scale, rounded).
  int pixelWidth() const;
  int pixelHeight() const;

 private:
  Rect bounds_;
  double contentsScale_ = 1;
  bool opaque_ = false;
  std::shared_ptr<const Bitmap> contents_;
};

}  // namespace ioskit
