#pragma once

#include "mirelo/foundation/Vec3.h"
#include "mirelo/scene/ActionInterval.h"

namespace mirelo {

// Moves its target by a delta over its duration. Whatever else moves the target meanwhile (another
// move, game code) is added to this action's path, so moves running together sum their deltas.
class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, const Vec3& delta);

  MoveBy* clone() const override;
  MoveBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

  const Vec3& getDelta() const { return delta_; }

 protected:
  MoveBy() = default;
  ~MoveBy() override = default;

  bool initWithDuration(float duration, const Vec3& delta);

  Vec3 delta_;
  Vec3 startPosition_;
  Vec3 previousPosition_;
};

}  // namespace mirelo
