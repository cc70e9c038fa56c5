#pragma once

#include "mirelo/scene/Node.h"

namespace mirelo::ui {

// Flipping by negative scale, for a node class: on a flipped axis the node keeps the negative of the scale
// it is given, while its getters answer the unflipped scale, so callers never see the flip in the scale.
template <class Base>
class FlippedScale : public Base {
 public:
  void setScaleX(float scaleX) override { Base::setScaleX(flippedX_ ? -scaleX : scaleX); }
  float getScaleX() const override { return flippedX_ ? -Base::getScaleX() : Base::getScaleX(); }
  void setScaleY(float scaleY) override { Base::setScaleY(flippedY_ ? -scaleY : scaleY); }
  float getScaleY() const override { return flippedY_ ? -Base::getScaleY() : Base::getScaleY(); }
  void setScale(float scale) override {
    setScaleX(scale);
    setScaleY(scale);
    Base::setScaleZ(scale);
  }
  float getScale() const override { return getScaleX(); }
  void setScale(float scaleX, float scaleY) override {
    setScaleX(scaleX);
    setScaleY(scaleY);
  }

  virtual void setFlippedX(bool flipped) {
    const float scale = getScaleX();
    flippedX_ = flipped;
    setScaleX(scale);
  }
  virtual bool isFlippedX() const { return flippedX_; }
  virtual void setFlippedY(bool flipped) {
    const float scale = getScaleY();
    flippedY_ = flipped;
    setScaleY(scale);
  }
  virtual bool isFlippedY() const { return flippedY_; }

 protected:
  FlippedScale() = default;

  bool flippedX_ = false;
  bool flippedY_ = false;
};

}  // namespace mirelo::ui
