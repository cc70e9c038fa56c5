#pragma once

#include "mirelo/scene/Layer.h"

namespace mirelo {
class Scene;
}

namespace pelvarin {

// The level-end screen: says whether the level was passed or the game is over.
class EndLayer : public mirelo::Layer {
 public:
  EndLayer() = default;
  ~EndLayer() override;
  // Null when the screen cannot be built.
  static mirelo::Scene* createScene(int gameOver);
  virtual bool initWithOutcome(int gameOver);

  bool isGameOver() const { return gameOver_; }

 private:
  bool gameOver_ = false;
};

}  // namespace pelvarin
