/*
 * Builds the "+value" popup. It is an undrawn square sprite whose side is twice the given size,
 * truncated to an integer. A yellow label reading "+value" sits at its centre, in the score font
 * size for the screen class. For example, a size of 10.5 gives a side of 21 and a centre of 10, so
 * the label sits half a pixel off the middle.
 */
#include "game/Score.h"

#include <string>

#include "game/Create.h"
#include "game/GameFonts.h"
#include "game/PlayRules.h"
#include "game/ScreenClass.h"
#include "mirelo/text/Label.h"

namespace pelvarin {

Score::~Score() = default;

Score* Score::create(int value, float size) {
  return createNode<Score>([&](Score* score) { return score->initWithValue(value, size); });
}

bool Score::initWithValue(int value, float size) {
  if (!Sprite::init()) return false;
  value_ = value;
  const int n = static_cast<int>(2 * size);
  setContentSize(mirelo::Size(static_cast<float>(n), static_cast<float>(n)));
  label_ = makeLabel("+" + std::to_string(value), scoreFontSize(visibleSize()));
  // Without its label the popup has nothing to show, so init fails.
  if (!label_) return false;
  const float middle = static_cast<float>(n / 2);  // halved in integers, as the popup always had it
  label_->setPosition(mirelo::Vec2(middle, middle));
  label_->setColor(mirelo::ColorRGB::YELLOW);
  label_->setAnchorPoint({0.5f, 0.5f});
  addChild(label_);
  return true;
}

}  // namespace pelvarin
