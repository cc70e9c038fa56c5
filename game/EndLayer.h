#pragma once

#include "mirelo/scene/Layer.h"

namespace mirelo {
class Scene;
}

namespace pelvarin {

// The level-end screen: a board slides in saying the level was passed or the game is over, and two seconds
// after opening the screen hands over to the shop, or after a game over to the home screen.
class EndLayer : public mirelo::Layer {
 public:
  EndLayer() = default;
  ~EndLayer() override;
  // Null, with a log line, when the screen cannot be built.
  static mirelo::Scene* createScene(int gameOver);
  virtual bool initWithOutcome(int gameOver);
  void leave(float dt);

  bool isGameOver() const { return gameOver_; }

 private:
  bool gameOver_ = false;
};

}  // namespace pelvarin
