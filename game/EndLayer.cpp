#include "game/EndLayer.h"

#include "game/Create.h"
#include "mirelo/scene/Scene.h"

namespace pelvarin {

EndLayer::~EndLayer() = default;

mirelo::Scene* EndLayer::createScene(int gameOver) {
  EndLayer* layer =
      createNode<EndLayer>([gameOver](EndLayer* end) { return end->initWithOutcome(gameOver); });
  mirelo::Scene* scene = layer ? mirelo::Scene::create() : nullptr;
  if (scene) scene->addChild(layer);
  return scene;
}

// The screen knows its outcome; its board, sound and hand-over to the shop or home come with those screens.
bool EndLayer::initWithOutcome(int gameOver) {
  if (!Layer::init()) return false;
  gameOver_ = gameOver != 0;
  return true;
}

}  // namespace pelvarin
