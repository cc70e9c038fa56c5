#include "game/GoalLayer.h"

#include <string>

#include "game/Create.h"
#include "game/GameFonts.h"
#include "game/GameLayer.h"
#include "game/MenuLayout.h"
#include "game/ScreenClass.h"
#include "game/Screens.h"
#include "game/Singleton.h"
#include "mirelo/scene/MoveTo.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/text/Label.h"
#include "mirelo/ui/ImageView.h"

namespace pelvarin {

using mirelo::Size;
using mirelo::Vec2;

GoalLayer::~GoalLayer() = default;

mirelo::Scene* GoalLayer::createScene() {
  return sceneWith(create(), "goal screen");
}

GoalLayer* GoalLayer::create() {
  return createNode<GoalLayer>([](GoalLayer* layer) { return layer->init(); });
}

bool GoalLayer::init() {
  if (!Layer::init()) return false;
  const Size V = visibleSize();
  const float scale = artScale(V);
  // The goal is what this screen is for: without its font there is no screen.
  goalLabel_ = makeLabel("60", goalFontSize(V), kTitleFont);
  if (!goalLabel_) return false;

  playSound("cut-scene-2.mp3");
  const Vec2 centre(0.5f * V.width, 0.5f * V.height);
  if (auto* background = makeImage("goal-bg.jpg", {0.5f, 0.5f}, centre, scale)) addChild(background);
  // Both start a screen higher and slide down together, the goal a little below the board's centre.
  mirelo::ui::ImageView* board =
      makeImage("next-goal-board.png", {0.5f, 0.5f}, centre + Vec2(0, V.height), scale);
  if (board) addChild(board);
  goalLabel_->setAnchorPoint({0.5f, 0.5f});
  goalLabel_->setPosition({0.5f * V.width, 0.45f * V.height + V.height});
  goalLabel_->setColor(mirelo::ColorRGB::YELLOW);
  addChild(goalLabel_);
  goalLabel_->setString("$" + std::to_string(goalForLevel(Singleton::getInstance().level)));

  if (board) board->runAction(mirelo::MoveTo::create(0.7f, centre));
  goalLabel_->runAction(mirelo::MoveTo::create(0.7f, {0.5f * V.width, 0.45f * V.height}));
  schedule(static_cast<mirelo::ScheduleSelector>(&GoalLayer::startGame), 2);
  return true;
}

void GoalLayer::startGame(float) {
  // Tried once: a play screen that cannot be built now will not be built by asking every two seconds.
  if (!changeScene(GameLayer::createScene(), "play screen"))
    unschedule(static_cast<mirelo::ScheduleSelector>(&GoalLayer::startGame));
}

}  // namespace pelvarin
