/*
 * Holds a retained sprite frame, its delay units and its user info. create returns an autoreleased
 * frame, and clone copies the sprite frame instead of sharing it.
 */
#include "mirelo/scene/AnimationFrame.h"

#include <new>

#include "mirelo/scene/SpriteFrame.h"

namespace mirelo {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
  auto* frame = new (std::nothrow) AnimationFrame();
  if (!frame) return nullptr;
  if (!frame->init(spriteFrame, delayUnits, userInfo)) {
    delete frame;
    return nullptr;
  }
  frame->autorelease();
  return frame;
}

AnimationFrame::AnimationFrame() {
  userInfo_.max_load_factor(1.0f);
}

AnimationFrame::~AnimationFrame() {
  if (spriteFrame_) spriteFrame_->release();
}

bool AnimationFrame::init(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
  setFrame(spriteFrame);
  delayUnits_ = delayUnits;
  if (&userInfo != &userInfo_) userInfo_ = userInfo;
  return true;
}

void AnimationFrame::setFrame(SpriteFrame* spriteFrame) {
  // Retained before the old one is released, so setting the same sprite frame again cannot free
  // it.
  if (spriteFrame) spriteFrame->retain();
  if (spriteFrame_) spriteFrame_->release();
  spriteFrame_ = spriteFrame;
}

AnimationFrame* AnimationFrame::clone() const {
  auto* copy = new (std::nothrow) AnimationFrame();
  if (!copy) return nullptr;
  // The copy gets its own clone of the sprite frame, with the same delay units and user info.
  copy->init(spriteFrame_ ? spriteFrame_->clone() : nullptr, delayUnits_, userInfo_);
  copy->autorelease();
  return copy;
}

}  // namespace mirelo
