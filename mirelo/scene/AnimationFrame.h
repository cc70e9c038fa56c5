#pragma once

#include "mirelo/foundation/Clonable.h"
#include "mirelo/foundation/Ref.h"
#include "mirelo/foundation/Value.h"

namespace mirelo {

class SpriteFrame;

// One entry of an animation: a sprite frame, how many of the animation's delay units it is shown, and
// user information that Animate announces when the frame is shown.
class AnimationFrame : public Ref, public Clonable {
 public:
  static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

  bool init(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

  SpriteFrame* getFrame() const { return spriteFrame_; }
  void setFrame(SpriteFrame* spriteFrame);
  float getDelayUnits() const { return delayUnits_; }
  void setDelayUnits(float delayUnits) { delayUnits_ = delayUnits; }
  const ValueMap& getUserInfo() const { return userInfo_; }
  ValueMap& getUserInfo() { return userInfo_; }
  void setUserInfo(const ValueMap& userInfo) { userInfo_ = userInfo; }

  AnimationFrame* clone() const override;

  AnimationFrame(const AnimationFrame&) = delete;
  AnimationFrame& operator=(const AnimationFrame&) = delete;

 protected:
  AnimationFrame();
  ~AnimationFrame() override;

  SpriteFrame* spriteFrame_ = nullptr;  // retained
  float delayUnits_ = 0.0f;
  ValueMap userInfo_;
};

}  // namespace mirelo
