#pragma once

#include "mirelo/scene/ActionInterval.h"

namespace mirelo {

// Scales its target to end scales per axis over its duration.
class ScaleTo : public ActionInterval {
 public:
  // End scale s on all three axes.
  static ScaleTo* create(float duration, float scale);
  // End scale Z is 1.
  static ScaleTo* create(float duration, float scaleX, float scaleY);

  ScaleTo* clone() const override;
  // Not reversible: null.
  ScaleTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  ScaleTo() = default;
  ~ScaleTo() override = default;

 private:
  static ScaleTo* make(float duration, float endX, float endY, float endZ);

  float startX_ = 1, startY_ = 1, startZ_ = 1;
  float endX_ = 1, endY_ = 1, endZ_ = 1;
  float deltaX_ = 0, deltaY_ = 0, deltaZ_ = 0;
};

}  // namespace mirelo
