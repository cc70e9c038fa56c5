#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mirelo/foundation/Value.h"
#include "mirelo/scene/ActionInterval.h"

namespace mirelo {

class Animation;
class EventCustom;
class Sprite;
class SpriteFrame;

// Plays an animation's frames on a sprite, each at its share of one loop's time, for the animation's
// number of loops.
class Animate : public ActionInterval {
 public:
  // What a frame-displayed notification carries.
  struct FrameDisplayedData {
    Node* target = nullptr;
    const ValueMap* userInfo = nullptr;
  };

  // Null for a null animation.
  static Animate* create(Animation* animation);

  Animate* clone() const override;
  Animate* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

  Animation* getAnimation() const { return animation_; }
  // The time of each frame's start as a share of one loop, 0..1.
  const std::vector<float>& getSplitTimes() const { return splitTimes_; }

 protected:
  Animate() = default;
  ~Animate() override;

  bool initFromAnimation(Animation* animation);

 private:
  void announceFrame(const ValueMap& userInfo);

  std::vector<float> splitTimes_;
  int32_t nextFrame_ = 0;
  SpriteFrame* originalFrame_ = nullptr;
  uint32_t executedLoops_ = 0;
  Animation* animation_ = nullptr;
  std::unique_ptr<EventCustom> frameDisplayedEvent_;
  FrameDisplayedData frameDisplayedData_;
  // The target as a sprite; null when the target is some other node, which then sees no frames.
  Sprite* sprite_ = nullptr;
};

}  // namespace mirelo
