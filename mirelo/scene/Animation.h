#pragma once

#include <cstdint>

#include "mirelo/foundation/Clonable.h"
#include "mirelo/foundation/Ref.h"
#include "mirelo/foundation/Vector.h"
#include "mirelo/scene/AnimationFrame.h"
#include "mirelo/scene/SpriteFrame.h"

namespace mirelo {


// An ordered list of frames shown one after another, each for a number of delay units, with the length of
// one unit in seconds and a loop count. Played on a sprite by Animate.
class Animation : public Ref, public Clonable {
 public:
  // One unit per sprite frame.
  static Animation* createFromFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit,
                                     uint32_t loops = 1);
  static Animation* createFromAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit,
                                              uint32_t loops = 1);

  bool initFromFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit, uint32_t loops);
  bool initFromAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit, uint32_t loops);

  // Seconds of one loop: total delay units times the delay per unit.
  float getDuration() const { return totalDelayUnits_ * delayPerUnit_; }
  float getTotalDelayUnits() const { return totalDelayUnits_; }
  float getDelayPerUnit() const { return delayPerUnit_; }
  void setDelayPerUnit(float delayPerUnit) { delayPerUnit_ = delayPerUnit; }
  const Vector<AnimationFrame*>& getFrames() const { return frames_; }
  bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
  void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
  uint32_t getLoops() const { return loops_; }
  void setLoops(uint32_t loops) { loops_ = loops; }

  // Shares the frame objects with this animation.
  Animation* clone() const override;

  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

 protected:
  Animation() = default;
  ~Animation() override = default;

  float totalDelayUnits_ = 0.0f;
  float delayPerUnit_ = 0.0f;
  Vector<AnimationFrame*> frames_;
  bool restoreOriginalFrame_ = false;
  uint32_t loops_ = 0;
};

}  // namespace mirelo
