/*
 * Builds the home screen as a scene holding this layer, which starts the menu music, and a
 * separate menu layer with the background and the Play and Options buttons, whose callbacks call
 * back into this layer. Play resets the run and hands over to the goal screen, and `leaving_` then
 * ignores further taps. Options lays a panel, found again by `kOptionsPanelTag`, on the scene;
 * that tag stops a second panel and lets Back remove it. `soundButton_` points at the panel's
 * sound switch only between Options and Back.
 */
#include "game/HomeLayer.h"

#include "game/Create.h"
#include "game/GoalLayer.h"
#include "game/MenuLayout.h"
#include "game/ScreenClass.h"
#include "game/Screens.h"
#include "game/Singleton.h"
#include "game/SoundSetting.h"
#include "game/ios/NativeBridge.h"
#include "mirelo/audio/SimpleAudioEngine.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerTouchOneByOne.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/scene/LayerColor.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/scene/Sprite.h"
#include "mirelo/ui/Button.h"
#include "mirelo/ui/ImageView.h"

namespace pelvarin {

using mirelo::Size;
using mirelo::Vec2;

HomeLayer::~HomeLayer() = default;

mirelo::Scene* HomeLayer::createScene() {
  HomeLayer* home = create();
  mirelo::Scene* scene = sceneWith(home, "home screen");
  if (!scene) return nullptr;
  // The menu is built only once the scene exists, and it goes on the scene beside this layer
  // rather than inside it, so it draws above the home layer.
  mirelo::Layer* menu = home->buildMenuLayer();
  if (!menu) {
    mirelo::logMessage("The home screen's menu could not be built");
    return nullptr;
  }
  scene->addChild(menu);
  return scene;
}

HomeLayer* HomeLayer::create() {
  return createNode<HomeLayer>([](HomeLayer* layer) { return layer->init(); });
}

bool HomeLayer::init() {
  if (!Layer::init()) return false;
  Sonderhal::SimpleAudioEngine* audio = Sonderhal::SimpleAudioEngine::getInstance();
  // The second argument loops the track until Play stops it.
  audio->playBackgroundMusic("menu-bg.mp3", true);
  applySoundSetting();
  return true;
}

mirelo::Layer* HomeLayer::buildMenuLayer() {
  mirelo::Layer* menu = mirelo::Layer::create();
  if (!menu) return nullptr;
  const Size V = visibleSize();
  const float scale = artScale(V);
  // A missing background is only logged; the buttons below are what make the menu fail.
  if (mirelo::Sprite* background = mirelo::Sprite::createFromFile("home-bg.jpg")) {
    background->setPosition({0.5f * V.width, 0.5f * V.height});
    background->setAnchorPoint({0.5f, 0.5f});
    background->setScale(scale);
    menu->addChild(background);
  } else {
    mirelo::logMessage("The image home-bg.jpg is missing");
  }
  const HomeLayout at = homeLayout(V);
  mirelo::ui::Button* play =
      makeButton("play-button.png", "play-button-selected.png", at.play, scale, [this] { onPlayClicked(); });
  mirelo::ui::Button* options = makeButton("options-button.png", "options-button-selected.png", at.options,
                                           scale, [this] { onOptionsClicked(); });
  // Either button missing fails the whole menu, and `createScene` then returns null.
  if (!play || !options) return nullptr;
  menu->addChild(play);
  menu->addChild(options);
  return menu;
}

void HomeLayer::onPlayClicked() {
  // `leaving_` is set only after `changeScene` succeeds, so a failed change leaves Play usable,
  // while a tap after a successful one does nothing.
  if (leaving_) return;
  Singleton& state = Singleton::getInstance();
  // The run is reset before the goal screen is built, because that screen reads the level from
  // this same state while it is being made.
  state.resetRun();
  state.clearBoosts();
  if (!changeScene(GoalLayer::createScene(), "goal screen")) return;
  leaving_ = true;
  // The music stops only once the change of screen has been accepted.
  Sonderhal::SimpleAudioEngine::getInstance()->stopBackgroundMusic();
}

void HomeLayer::onOptionsClicked() {
  playSound("tap5.wav");
  mirelo::Scene* scene = getScene();
  // An open panel is found by its tag, so a second tap only plays the sound.
  if (!scene || scene->getChildByTag(kOptionsPanelTag)) return;

  const Size V = visibleSize();
  const float scale = artScale(V);
  const OptionsLayout at = optionsLayout(V);
  mirelo::LayerColor* panel = mirelo::LayerColor::create(mirelo::ColorRGBA(0, 0, 0, 100));
  mirelo::ui::Button* back =
      makeButton("back-button.png", "back-button-selected.png", at.back, scale, [this] { onBackClicked(); });
  // Only the panel and Back are required; the board, the sound switch and the other three buttons
  // are left out one by one when they cannot be made.
  if (!panel || !back) {
    mirelo::logMessage("The options panel could not be built");
    return;
  }
  panel->setTag(kOptionsPanelTag);
  if (auto* board = makeImage("option-view.png", {0.5f, 0.5f}, at.board, scale)) {
    // The board hides the home screen's buttons, so it keeps them from taps too.
    board->setTouchEnabled(true);
    panel->addChild(board);
  }
  applySoundSetting();
  if (mirelo::ui::Button* sound = makeSoundButton(at.sound, scale, [this] { onSoundClicked(); })) {
    panel->addChild(sound);
    // Kept so `onSoundClicked` can toggle this button; `onBackClicked` clears it when the panel
    // goes.
    soundButton_ = sound;
  }
  // The three buttons that differ only in art, place and handler share one loop through a table of
  // member-function pointers.
  const struct {
    const char* normal;
    const char* pressed;
    Vec2 position;
    void (HomeLayer::*click)();
  } buttons[] = {
      {"high-score.png", "high-score-selected.png", at.leaderboard, &HomeLayer::onHighScoreClicked},
      {"shareFb-button.png", "shareFb-button-selected.png", at.share, &HomeLayer::onShareClicked},
      {"rate-game.png", "rate-game-selected.png", at.rate, &HomeLayer::onRateClicked}};
  for (const auto& b : buttons) {
    // The pointer is copied into the capture because `buttons` is a local array that is gone once
    // this method returns, while the callback lives on.
    auto click = b.click;
    if (auto* button =
            makeButton(b.normal, b.pressed, b.position, scale, [this, click] { (this->*click)(); }))
      panel->addChild(button);
  }
  panel->addChild(back);
  // The panel goes on the scene, above both the home and the menu layers, which is where the tag
  // lookups search.
  scene->addChild(panel);
}

void HomeLayer::onSoundClicked() {
  toggleSound(soundButton_);
}

void HomeLayer::onHighScoreClicked() {
  NativeBridge::showLeaderboard();
}

void HomeLayer::onShareClicked() {
  NativeBridge::shareFacebook("I think you will like this game!", NativeBridge::storePageLink());
}

void HomeLayer::onRateClicked() {
  NativeBridge::openUrl(NativeBridge::storePageLink());
}

void HomeLayer::onBackClicked() {
  // The panel is removed with cleanup, and the sound switch goes with it, so the pointer is
  // cleared.
  if (mirelo::Scene* scene = getScene()) scene->removeChildByTag(kOptionsPanelTag, true);
  soundButton_ = nullptr;
}

}  // namespace pelvarin
