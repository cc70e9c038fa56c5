/*
 * The claw sprite. init gives it a fixed-size box and three hook images as children: a closed hook
 * at the centre, and left and right open hooks set hookOffset either side of the centre, with only
 * the closed hook shown at first. swing runs one tagged endless rotation that restarts from zero
 * on each call. showGrabPose and showRestPose only switch which hooks are visible, and the grab
 * pose reads the current rotation to pick a side.
 */
#include "game/Nipper.h"

#include <cstdlib>

#include "game/Create.h"
#include "game/MenuLayout.h"
#include "game/PlayRules.h"
#include "game/ScreenClass.h"
#include "game/Screens.h"
#include "game/Tags.h"
#include "mirelo/scene/RepeatForever.h"
#include "mirelo/scene/RotateBy.h"
#include "mirelo/scene/Sequence.h"
#include "mirelo/ui/ImageView.h"

namespace pelvarin {

using mirelo::Size;
using mirelo::Vec2;

Nipper::~Nipper() = default;

Nipper* Nipper::create() {
  return createNode<Nipper>([](Nipper* claw) { return claw->init(); });
}

bool Nipper::init() {
  if (!Sprite::init()) return false;
  const Size V = visibleSize();
  setAnchorPoint({0.5f, 1.0f});
  // The box is 80 by 71 in 1920ths of the width, so a 1920-wide screen gives 80 x 71 pixels; the
  // hooks are placed inside this box.
  setContentSize(clawContentSize(V));
  const Size size = getContentSize();
  const float offset = hookOffset(V);

  // Each hook is added as a child only when its image could be made, and is returned either way so
  // that init can fail on a null one.
  auto hook = [&](const char* file, const Vec2& anchor, const Vec2& position) {
    mirelo::ui::ImageView* view = makeImage(file, anchor, position, artScale(V));
    if (view) addChild(view);
    return view;
  };
  closedHook_ = hook("hook2.png", {0.5f, 0.5f}, {size.width / 2, size.height / 2});
  // The left hook is anchored at its right edge and the right hook at its left edge. With a
  // 1920-wide screen (box width 80, offset 6), the left hook ends at x 46 and the right hook
  // starts at x 34.
  leftHook_ = hook("left-hook.png", {1.0f, 0.5f}, {size.width / 2 + offset, size.height / 2});
  rightHook_ = hook("right-hook.png", {0.0f, 0.5f}, {size.width / 2 - offset, size.height / 2});
  // The pose methods use the hooks without checks, so a claw without all three must not be made.
  if (!closedHook_ || !leftHook_ || !rightHook_) return false;
  leftHook_->setVisible(false);
  rightHook_->setVisible(false);
  return true;
}

void Nipper::swing() {
  // For a non-negative draw, an odd draw gives +1 and an even draw gives -1.
  const float d = static_cast<float>(swingDirection(std::rand()));
  // Stopping the old swing and zeroing the rotation keep repeated calls from stacking actions or
  // shifting the centre of the arc.
  stopActionByTag(tags::kSwing);
  setRotation(0);
  // The steps -75, 0, +150, 0 and -75 degrees add up to zero, so each repeat starts again from 0.
  // The timings are 1 + 0.1 + 2 + 0.1 + 1 = 4.2 s. With d = 1 the claw first turns to -75.
  mirelo::Action* swinging = mirelo::RepeatForever::create(
      mirelo::Sequence::create(mirelo::RotateBy::create(1, -75 * d), mirelo::RotateBy::create(0.1f, 0),
                               mirelo::RotateBy::create(2, 150 * d), mirelo::RotateBy::create(0.1f, 0),
                               mirelo::RotateBy::create(1, -75 * d)));
  swinging->setTag(tags::kSwing);
  runAction(swinging);
}

void Nipper::showGrabPose() {
  closedHook_->setVisible(false);
  // A rotation of exactly 0 counts as leaning left.
  const bool leansLeft = getRotation() >= 0;
  leftHook_->setVisible(leansLeft);
  rightHook_->setVisible(!leansLeft);
}

void Nipper::showRestPose() {
  closedHook_->setVisible(true);
  leftHook_->setVisible(false);
  rightHook_->setVisible(false);
}

}  // namespace pelvarin
