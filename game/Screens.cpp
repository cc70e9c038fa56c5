/*
 * Helpers that every screen shares. They wrap a layer in a scene, replace the running scene, build
 * buttons and images in the game's one style, and play sound effects. Scene and button failures,
 * and missing images, write a log line. The scene helpers then return null or false and makeButton
 * returns null, so that callers can stay on the current screen.
 */
#include "game/Screens.h"

#include "mirelo/audio/SimpleAudioEngine.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Layer.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/ui/Button.h"
#include "mirelo/ui/ImageView.h"

namespace pelvarin {

mirelo::Scene* sceneWith(mirelo::Layer* layer, const char* screen) {
  // A scene is made only when there is a layer, so a missing layer and a failed scene give the
  // same log line.
  mirelo::Scene* scene = layer ? mirelo::Scene::create() : nullptr;
  if (!scene) {
    mirelo::logMessage("The %s could not be built", screen);
    return nullptr;
  }
  scene->addChild(layer);
  return scene;
}

bool changeScene(mirelo::Scene* next, const char* screen) {
  if (!next) {
    mirelo::logMessage("Staying on this screen: the %s is not there to go to", screen);
    return false;
  }
  mirelo::Director::getInstance()->replaceScene(next);
  return true;
}

mirelo::ui::Button* makeButton(const std::string& normal, const std::string& pressed,
                               const mirelo::Vec2& position, float scale, std::function<void()> onClick) {
  mirelo::ui::Button* button =
      mirelo::ui::Button::create(normal, pressed, "", mirelo::ui::Widget::TextureSource::FILE_PATH);
  if (!button) {
    mirelo::logMessage("The button %s could not be made", normal.c_str());
    return nullptr;
  }
  // Without its picture the button has no size and cannot be seen or pressed: say which file it lacks.
  if (button->getNormalTextureSize().width <= 0)
    mirelo::logMessage("The button image %s is missing or damaged; the button cannot be shown",
                       normal.c_str());
  // The lower-left anchor makes the given position the button's corner, as HudLayout's pause entry
  // expects.
  button->setAnchorPoint({0.0f, 0.0f});
  button->setScale(scale);
  button->setPosition(position);
  // An empty onClick leaves the button without a click callback.
  if (onClick) button->setClickCallback([onClick = std::move(onClick)](mirelo::Ref*) { onClick(); });
  return button;
}

mirelo::ui::ImageView* makeImage(const std::string& file, const mirelo::Vec2& anchor,
                                 const mirelo::Vec2& position, float scale) {
  mirelo::ui::ImageView* view = mirelo::ui::ImageView::create(file);
  // Only a view that could not be created returns null. A view whose image is missing is still
  // returned after the log line.
  if (!view) return nullptr;
  if (view->getImageTextureSize().width <= 0) mirelo::logMessage("The image %s is missing", file.c_str());
  view->setAnchorPoint(anchor);
  view->setScale(scale);
  view->setPosition(position);
  return view;
}

unsigned playSound(const char* file) {
  return Sonderhal::SimpleAudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

}  // namespace pelvarin
