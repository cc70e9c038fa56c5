/*
 * Places the blast effect and measures from the screen size V: stickStart and isInBlast scale to
 * V, and makeBlast adds a centred sprite to the parent, plays the frames, then calls ended with
 * it.
 */
#include "game/Blast.h"

#include "game/FrameAnimation.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/scene/Animate.h"
#include "mirelo/scene/CallFunc.h"
#include "mirelo/scene/DelayTime.h"
#include "mirelo/scene/Sequence.h"
#include "mirelo/scene/Sprite.h"

namespace pelvarin {

// Scales a point on a 1920 by 1080 layout to the screen: for V of 960 by 540 it gives (450, 450).
mirelo::Vec2 stickStart(const mirelo::Size& V) {
  return {900.0f / 1920.0f * V.width, 900.0f / 1080.0f * V.height};
}

// The test is strict, so a thing exactly half the screen's height away is outside.
bool isInBlast(const mirelo::Vec2& centre, const mirelo::Vec2& thing, const mirelo::Size& V) {
  return (thing - centre).length() < 0.5f * V.height;
}

mirelo::Sprite* makeBlast(mirelo::Node* parent, const BlastFrames& frames, const mirelo::Vec2& at,
                          std::function<void(mirelo::Sprite*)> ended) {
  mirelo::Sprite* blast = mirelo::Sprite::create();
  if (!blast) return nullptr;
  blast->setAnchorPoint({0.5f, 0.5f});
  blast->setPosition(at);
  parent->addChild(blast);
  // Without its frames the blast still takes its time, so that what follows it keeps its timing.
  mirelo::FiniteTimeAction* show =
      frameAnimation("MinNo-%d.png", frames.first, frames.last, BlastFrames::kFrameSeconds);
  if (!show) {
    mirelo::logMessage("The explosion frames MinNo-%d to MinNo-%d are missing", frames.first, frames.last);
    show = mirelo::DelayTime::create(frames.seconds());
  }
  // ended runs only after show ends and is handed the sprite, which nothing here removes.
  blast->runAction(mirelo::Sequence::create(
      show, mirelo::CallFunc::create([blast, ended = std::move(ended)] { ended(blast); })));
  return blast;
}

}  // namespace pelvarin
