#include "game/Item.h"

#include <cmath>
#include <cstdlib>

#include "game/Create.h"
#include "game/FrameAnimation.h"
#include "game/ItemKind.h"
#include "game/MenuLayout.h"
#include "game/PlayRules.h"
#include "game/ScreenClass.h"
#include "game/Screens.h"
#include "game/Singleton.h"
#include "game/Tags.h"
#include "mirelo/scene/Animate.h"
#include "mirelo/scene/MoveTo.h"
#include "mirelo/scene/RepeatForever.h"
#include "mirelo/scene/ScaleTo.h"
#include "mirelo/scene/Sequence.h"
#include "mirelo/ui/ImageView.h"

namespace pelvarin {

using mirelo::Size;
using mirelo::Vec2;

Item* Item::create(int kind, const Vec2& position) {
  return createNode<Item>([&](Item* item) { return item->initWithKind(kind, position); });
}

Item::~Item() = default;

bool Item::initWithKind(int kind, const Vec2& position) {
  kind_ = kind;
  if (!Sprite::init()) return false;
  setAnchorPoint({0.5f, 0.5f});
  setPosition(position);

  const Size V = visibleSize();
  const float F = V.height / 100;
  const float unit = V.width / 1920;
  value_ = 0;
  pullSpeed_ = 50 * F;
  Size size;
  const char* imageName = "";
  if (const KindInfo* info = kindInfo(kind)) {
    imageName = info->image;
    size = Size(info->width * unit, info->height * unit);
    if (kind == Tnt) {
      // TNT keeps the starting value 0 and speed.
    } else if (kind == LuckyBag) {
      value_ = luckyBagValue(std::rand());  // value first, then speed
      pullSpeed_ = luckyBagPullSpeed(std::rand(), F);
    } else {
      value_ = info->value;
      pullSpeed_ = info->pullSpeedInHeights * F;
    }
  }
  setContentSize(size);

  if (isMouse(kind)) {
    setScale(mouseScale(V));
    // Frame 0 and 1 of its pattern, a tenth of a second each, for as long as it lives.
    if (mirelo::Animate* scurry = frameAnimation(imageName, 0, 1, 0.1f))
      runAction(mirelo::RepeatForever::create(scurry));
    startWalking();
  } else if (*imageName) {
    image_ = makeImage(imageName, {0.5f, 0.5f}, Vec2(size.width / 2, size.height / 2), artScale(V));
    if (image_) addChild(image_);
  }
  return true;
}

// Walks a quarter of the screen to one side, then ten times to the other side and back, pausing half a
// second at each end and turning to face the way it goes.
void Item::startWalking() {
  const Size V = visibleSize();
  const int order = std::rand();
  const float speed = mouseWalkSpeed(std::rand(), V.height);
  const Vec2 start = getPosition();
  const Vec2 left(start.x - 0.25f * V.width, start.y);
  const Vec2 right(start.x + 0.25f * V.width, start.y);
  // Turns keep the mouse's own scale: a plain 1 would shrink it on its first turn.
  const float scale = mouseScale(V);

  mirelo::Vector<mirelo::FiniteTimeAction*> steps;
  float x = start.x;
  auto leg = [&](const Vec2& to) {
    steps.pushBack(mirelo::MoveTo::create(std::fabs(to.x - x) / speed, to));
    steps.pushBack(mirelo::MoveTo::create(0.5f, to));
    x = to.x;
  };
  auto face = [&](float side) { steps.pushBack(mirelo::ScaleTo::create(0, side * scale, scale)); };
  const bool leftFirst = order % 2 == 0;
  const Vec2& first = leftFirst ? left : right;
  const Vec2& second = leftFirst ? right : left;
  const float firstFacing = leftFirst ? 1.0f : -1.0f;
  if (leftFirst) setScaleX(-scale);
  leg(first);
  face(firstFacing);
  for (int i = 0; i < 10; ++i) {
    leg(second);
    face(-firstFacing);
    leg(first);
    face(firstFacing);
  }
  mirelo::Action* walk = mirelo::Sequence::create(steps);
  if (!walk) return;
  walk->setTag(tags::kWalk);
  runAction(walk);
}

int Item::kindFromName(const std::string& name) {
  return pelvarin::kindFromName(name);
}

Vec2 Item::gridToScreen(int x, int y) {
  return pelvarin::gridToScreen(x, y, visibleSize());
}

float Item::getValue() const {
  return effectiveValue(kind_, value_, Singleton::getInstance());
}

float Item::getPullSpeed() const {
  return effectivePullSpeed(pullSpeed_, visibleSize().height / 100, Singleton::getInstance());
}

void Item::draw(mirelo::Renderer* renderer, const mirelo::Mat4& transform, uint32_t flags) {
  if (isMouse(kind_)) Sprite::draw(renderer, transform, flags);
}

}  // namespace pelvarin
