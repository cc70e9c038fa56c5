#pragma once

#include "mirelo/scene/Layer.h"

namespace mirelo {
class Label;
class Scene;
}  // namespace mirelo

namespace pelvarin {

// The goal screen: the money goal of the level about to be played slides in on a board, and two seconds
// after opening the screen hands over to the play screen.
class GoalLayer : public mirelo::Layer {
 public:
  GoalLayer() = default;
  ~GoalLayer() override;

  // Null, with a log line, when the screen cannot be built.
  static mirelo::Scene* createScene();
  static GoalLayer* create();
  bool init() override;
  void startGame(float dt);

  mirelo::Label* getGoalLabel() const { return goalLabel_; }

 private:
  mirelo::Label* goalLabel_ = nullptr;
};

}  // namespace pelvarin
