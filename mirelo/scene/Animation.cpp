/*
 * Builds animations either from sprite frames, each wrapped as one delay unit with no user info,
 * or from prepared animation frames whose delay units are summed into the total that sets one
 * loop's length. The create functions return an autoreleased animation, or null when allocation or
 * init fails. clone copies the settings and the list but shares the frame objects.
 */
#include "mirelo/scene/Animation.h"

#include <new>

#include "mirelo/scene/SpriteFrame.h"

namespace mirelo {

Animation* Animation::createFromFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit,
                                       uint32_t loops) {
  auto* animation = new (std::nothrow) Animation();
  if (!animation) return nullptr;
  if (!animation->initFromFrames(frames, delayPerUnit, loops)) {
    delete animation;
    return nullptr;
  }
  animation->autorelease();
  return animation;
}

Animation* Animation::createFromAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit,
                                                uint32_t loops) {
  auto* animation = new (std::nothrow) Animation();
  if (!animation) return nullptr;
  if (!animation->initFromAnimationFrames(frames, delayPerUnit, loops)) {
    delete animation;
    return nullptr;
  }
  animation->autorelease();
  return animation;
}

bool Animation::initFromFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit, uint32_t loops) {
  delayPerUnit_ = delayPerUnit;
  loops_ = loops;
  for (SpriteFrame* spriteFrame : frames) {
    // One unit per sprite frame: 5 frames give 5 units, so one loop lasts 5 × delayPerUnit
    // seconds.
    AnimationFrame* frame = AnimationFrame::create(spriteFrame, 1.0f, ValueMap());
    if (!frame) return false;
    frames_.pushBack(frame);
    totalDelayUnits_ += 1.0f;
  }
  return true;
}

bool Animation::initFromAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit,
                                        uint32_t loops) {
  delayPerUnit_ = delayPerUnit;
  loops_ = loops;
  // The copy retains before the old elements go, so a vector that shares elements with ours is safe.
  if (&frames != &frames_) frames_ = frames;
  for (AnimationFrame* frame : frames_) totalDelayUnits_ += frame->getDelayUnits();
  return true;
}

Animation* Animation::clone() const {
  auto* copy = new (std::nothrow) Animation();
  if (!copy) return nullptr;
  // The copy's list holds the same frame objects, so a change to one frame shows in both
  // animations.
  copy->initFromAnimationFrames(frames_, delayPerUnit_, loops_);
  copy->setRestoreOriginalFrame(restoreOriginalFrame_);
  copy->autorelease();
  return copy;
}

}  // namespace mirelo
