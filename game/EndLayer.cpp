/*
 * Builds the level-end screen that shows how the level went, then moves on. initWithOutcome plays
 * the cut-scene sound, lays the background and slides the pass or game-over board from one screen
 * height above down to the centre over 0.7 s. It then schedules leave every two seconds. leave
 * opens the home screen after a game over and the shop otherwise; gameOver_ is the only state the
 * two share.
 */
#include "game/EndLayer.h"

#include "game/Create.h"
#include "game/HomeLayer.h"
#include "game/MenuLayout.h"
#include "game/ScreenClass.h"
#include "game/Screens.h"
#include "game/ShopLayer.h"
#include "mirelo/scene/MoveTo.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/ui/ImageView.h"

namespace pelvarin {

using mirelo::Size;
using mirelo::Vec2;

EndLayer::~EndLayer() = default;

mirelo::Scene* EndLayer::createScene(int gameOver) {
  return sceneWith(createNode<EndLayer>([gameOver](EndLayer* end) { return end->initWithOutcome(gameOver); }),
                   "level-end screen");
}

bool EndLayer::initWithOutcome(int gameOver) {
  if (!Layer::init()) return false;
  playSound("cut-scene-2.mp3");
  // Any non-zero outcome counts as a game over; the play screen passes 1 or 0.
  gameOver_ = gameOver != 0;

  const Size V = visibleSize();
  const float scale = artScale(V);
  const Vec2 centre(0.5f * V.width, 0.5f * V.height);
  if (auto* background = makeImage("goal-bg.jpg", {0.5f, 0.5f}, centre, scale)) addChild(background);
  if (auto* board = makeImage(gameOver_ ? "game-over-board.png" : "next-level-board.png", {0.5f, 0.5f},
                              centre + Vec2(0, V.height), scale)) {
    addChild(board);
    board->runAction(mirelo::MoveTo::create(0.7f, centre));
  }
  // Repeats every two seconds; only a failed scene change unschedules it.
  schedule(static_cast<mirelo::ScheduleSelector>(&EndLayer::leave), 2);
  return true;
}

void EndLayer::leave(float) {
  const bool left = gameOver_ ? changeScene(HomeLayer::createScene(), "home screen")
                              : changeScene(ShopLayer::createScene(), "shop");
  // Tried once: a screen that cannot be built now will not be built by asking every two seconds.
  if (!left) unschedule(static_cast<mirelo::ScheduleSelector>(&EndLayer::leave));
}

}  // namespace pelvarin
