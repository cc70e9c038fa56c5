/*
 * The miner sprite stands on its bottom centre and is scaled with the screen height. It plays
 * frame animations from the sheets. Every action method first stops the tagged endless pull, so a
 * pull never keeps running under another animation. The one-shot dig and strength animations then
 * schedule a return to the resting frame through restAfter. Throwing schedules no return, and
 * pulling repeats until stopPulling.
 */
#include "game/OldMan.h"

#include "game/Create.h"
#include "game/FrameAnimation.h"
#include "game/ScreenClass.h"
#include "game/Tags.h"
#include "mirelo/scene/Animate.h"
#include "mirelo/scene/CallFunc.h"
#include "mirelo/scene/DelayTime.h"
#include "mirelo/scene/RepeatForever.h"
#include "mirelo/scene/Sequence.h"

namespace pelvarin {

namespace {
constexpr const char* kRestingFrame = "miner-pull-0.png";
}

OldMan::~OldMan() = default;

OldMan* OldMan::create() {
  return createNode<OldMan>([](OldMan* miner) { return miner->init(); });
}

bool OldMan::init() {
  if (!Sprite::init()) return false;
  setAnchorPoint({0.5f, 0.0f});
  setFrameByName(kRestingFrame);
  // For example, a height of 1080 gives a scale of 2 and a height of 720 gives 1.33.
  setScale(2 * visibleSize().height / 1080);
  return true;
}

void OldMan::showRestingFrame() {
  setFrameByName(kRestingFrame);
}

void OldMan::restAfter(float seconds) {
  // This delayed call carries no tag, so the stopActionByTag calls in this class do not cancel it.
  runAction(mirelo::Sequence::create(mirelo::DelayTime::create(seconds),
                                     mirelo::CallFunc::create([this] { showRestingFrame(); })));
}

void OldMan::startDigging() {
  stopActionByTag(tags::kPull);
  // When the dig animation cannot be made, only the return to rest is scheduled.
  if (mirelo::Animate* dig = frameAnimation("miner-dig-%d.png", 0, 3, 0.1f)) runAction(dig);
  restAfter(0.5f);
}

void OldMan::startPulling() {
  stopActionByTag(tags::kPull);
  mirelo::Animate* pull = frameAnimation("miner-pull-%d.png", 0, 14, 0.14f);
  // The previous pull has already been stopped here, so a missing animation leaves the miner on
  // whatever frame he was showing.
  if (!pull) return;
  mirelo::Action* forever = mirelo::RepeatForever::create(pull);
  // This tag is what every other action method and stopPulling stop by.
  forever->setTag(tags::kPull);
  runAction(forever);
}

void OldMan::stopPulling() {
  stopActionByTag(tags::kPull);
  showRestingFrame();
}

void OldMan::startThrowing() {
  stopActionByTag(tags::kPull);
  if (mirelo::Animate* dynamite = frameAnimation("miner-throw-%d.png", 0, 4, 0.1f)) runAction(dynamite);
}

void OldMan::eatStrength() {
  stopActionByTag(tags::kPull);
  if (mirelo::Animate* strong = frameAnimation("miner-strong-%d.png", 0, 1, 0.2f)) runAction(strong);
  restAfter(1.0f);
}

}  // namespace pelvarin
