/*
 * Turns an interval action's normalized time into the animation frames to show. initFromAnimation
 * sets the duration to one loop's seconds times the loop count and works out each frame's start as
 * a share of one loop. update maps time to the place within the current loop and shows every frame
 * whose start has passed since the last one shown, starting again at frame 0 on each new loop.
 * startWithTarget keeps the target as a sprite and, when asked, the sprite's current frame, which
 * stop puts back. Frames carrying user info are announced through the target's event dispatcher
 * using one reused custom event.
 */
#include "mirelo/scene/Animate.h"

#include <cmath>
#include <new>

#include "mirelo/foundation/EventCustom.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/Vector.h"
#include "mirelo/scene/Animation.h"
#include "mirelo/scene/AnimationFrame.h"
#include "mirelo/scene/Node.h"
#include "mirelo/scene/Sprite.h"
#include "mirelo/scene/SpriteFrame.h"

namespace mirelo {

Animate* Animate::create(Animation* animation) {
  if (animation == nullptr) return nullptr;
  // Allocation failure returns null rather than throwing.
  auto* action = new (std::nothrow) Animate();
  if (action == nullptr) return nullptr;
  if (!action->initFromAnimation(animation)) {
    delete action;
    return nullptr;
  }
  action->autorelease();
  return action;
}

Animate::~Animate() {
  safeRelease(originalFrame_);
  safeRelease(animation_);
}

bool Animate::initFromAnimation(Animation* animation) {
  if (animation == nullptr) return false;
  const float oneLoop = animation->getDuration();
  // Example: 4 units of 0.1 s with 3 loops gives 0.4 × 3 = 1.2 s.
  initWithDuration(oneLoop * static_cast<float>(animation->getLoops()));
  nextFrame_ = 0;
  // Retained before the old one is released, so initialising again with the same animation cannot
  // free it.
  animation->retain();
  safeRelease(animation_);
  animation_ = animation;
  safeRelease(originalFrame_);
  originalFrame_ = nullptr;
  executedLoops_ = 0;

  const auto& frames = animation->getFrames();
  splitTimes_.assign(frames.size(), 0.0f);
  // A loop without time (every delay 0, or no time per unit) would divide by zero: its frames are
  // instant, all shown at the loop's start.
  const float totalUnits = animation->getTotalDelayUnits();
  if (oneLoop > 0 && totalUnits > 0) {
    const float unit = oneLoop / totalUnits;
    float sum = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      // This equals units before the frame over total units. For delays 1, 2 and 1 the starts are
      // 0/4, 1/4 and 3/4, so 0, 0.25 and 0.75.
      splitTimes_[i] = (unit * sum) / oneLoop;
      AnimationFrame* frame = frames.at(i);
      // A null frame adds no time.
      if (frame != nullptr) sum += frame->getDelayUnits();
    }
  }
  return true;
}

Animate* Animate::clone() const {
  return create(animation_->clone());
}

Animate* Animate::reverse() const {
  Vector<AnimationFrame*> reversed;
  const auto& frames = animation_->getFrames();
  // Walks from the last frame to the first, cloning each frame so the reversed animation shares no
  // frame objects.
  for (std::size_t i = frames.size(); i > 0; --i) {
    AnimationFrame* frame = frames.at(i - 1);
    if (frame == nullptr) break;
    AnimationFrame* copy = frame->clone();
    if (copy == nullptr) break;
    reversed.pushBack(copy);
  }
  Animation* animation =
      Animation::createFromAnimationFrames(reversed, animation_->getDelayPerUnit(), animation_->getLoops());
  if (animation == nullptr) return nullptr;
  animation->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
  return create(animation);
}

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  sprite_ = dynamic_cast<Sprite*>(target);
  if (target != nullptr && sprite_ == nullptr) {
    logMessage("Animate: the target is not a sprite; its frames are not shown");
  }
  safeRelease(originalFrame_);
  originalFrame_ = nullptr;
  if (sprite_ != nullptr && animation_->getRestoreOriginalFrame()) {
    // Retained so the frame survives later frame changes until stop puts it back.
    originalFrame_ = sprite_->getFrame();
    safeRetain(originalFrame_);
  }
  // Reset so a restarted action plays from the first frame of its first loop.
  nextFrame_ = 0;
  executedLoops_ = 0;
}

void Animate::stop() {
  if (animation_->getRestoreOriginalFrame() && target_ != nullptr && sprite_ != nullptr &&
      originalFrame_ != nullptr) {
    sprite_->setFrame(originalFrame_);
  }
  sprite_ = nullptr;
  ActionInterval::stop();
}

void Animate::update(float t) {
  const auto loops = static_cast<float>(animation_->getLoops());
  // At t = 1 time is used as is, so frames up to the end of the last loop are still shown. Example
  // with 3 loops and t = 0.5: n = 1.5, 0 loops done is below 1, so the frame index resets and the
  // loop count becomes 1; t becomes fmod(1.5, 1) = 0.5.
  if (t < 1) {
    const float n = t * loops;
    if (executedLoops_ < static_cast<uint32_t>(n)) {
      nextFrame_ = 0;
      ++executedLoops_;
    }
    t = std::fmod(t * loops, 1.0f);
  }

  const auto& frames = animation_->getFrames();
  const auto count = static_cast<int32_t>(frames.size());
  for (int32_t i = nextFrame_; i < count; ++i) {
    // The negated test also stops on a NaN time.
    if (!(splitTimes_[static_cast<std::size_t>(i)] <= t)) break;
    AnimationFrame* frame = frames.at(static_cast<std::size_t>(i));
    if (frame != nullptr) {
      if (sprite_ != nullptr) sprite_->setFrame(frame->getFrame());
      if (!frame->getUserInfo().empty()) announceFrame(frame->getUserInfo());
    }
    // Moving past each shown frame means each is shown once per loop.
    nextFrame_ = i + 1;
  }
}

void Animate::announceFrame(const ValueMap& userInfo) {
  if (target_ == nullptr) return;
  EventDispatcher* dispatcher = target_->getEventDispatcher();
  if (dispatcher == nullptr) return;
  // Made once and reused for every later announcement.
  if (!frameDisplayedEvent_) {
    frameDisplayedEvent_.reset(new (std::nothrow) EventCustom("MRAnimationFrameDisplayedNotification"));
    if (!frameDisplayedEvent_) return;
  }
  frameDisplayedData_.target = target_;
  // Carries a pointer to the frame's own map, not a copy.
  frameDisplayedData_.userInfo = &userInfo;
  frameDisplayedEvent_->setUserData(&frameDisplayedData_);
  dispatcher->dispatchEvent(frameDisplayedEvent_.get());
}

}  // namespace mirelo
