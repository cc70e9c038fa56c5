#pragma once

#include "mirelo/foundation/Vec2.h"
#include "mirelo/foundation/Vec3.h"
#include "mirelo/scene/MoveBy.h"

namespace mirelo {

// Moves its target to an end position: a MoveBy whose delta is taken from where the target is when
// the action starts.
class MoveTo : public MoveBy {
 public:
  // Z of the end position is 0.
  static MoveTo* create(float duration, const Vec2& position);
  static MoveTo* create(float duration, const Vec3& position);

  MoveTo* clone() const override;
  // Not reversible: null.
  MoveTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;

  const Vec3& getEndPosition() const { return endPosition_; }

 protected:
  MoveTo() = default;
  ~MoveTo() override = default;

 private:
  Vec3 endPosition_;
};

}  // namespace mirelo
