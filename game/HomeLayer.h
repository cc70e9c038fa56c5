#pragma once

#include "mirelo/scene/Layer.h"

namespace mirelo {
class Scene;
namespace ui {
class Button;
}
}  // namespace mirelo

namespace pelvarin {

// The home screen: the first screen after launch and the one a game over comes back to. It plays the menu
// music and offers Play and Options; Options lays a dimmed panel over it with the sound switch, the
// leaderboard, sharing, rating and Back.
class HomeLayer : public mirelo::Layer {
 public:
  HomeLayer() = default;
  ~HomeLayer() override;

  // The home layer with its menu layer above it; null, with a log line, when it cannot be built.
  static mirelo::Scene* createScene();
  static HomeLayer* create();
  bool init() override;
  // The background and the two buttons, wired to this layer.
  mirelo::Layer* buildMenuLayer();

  void onPlayClicked();
  void onOptionsClicked();
  void onSoundClicked();
  void onHighScoreClicked();
  void onShareClicked();
  void onRateClicked();
  void onBackClicked();

  // The options panel's sound switch while the panel is open, else null.
  mirelo::ui::Button* getSoundButton() const { return soundButton_; }

  static constexpr int kOptionsPanelTag = 999;

 private:
  mirelo::ui::Button* soundButton_ = nullptr;
  bool leaving_ = false;  // Play has handed over to the goal screen
};

}  // namespace pelvarin
