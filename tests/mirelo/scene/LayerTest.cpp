/*
 * Checks what a Layer sets up when it is created and how its input switches, its colour subclasses
 * and its script notifications behave. Each test makes layers inside its own autorelease pool and
 * reaches the window size and the renderer through the Director singleton. The listener tests read
 * which listener each switch leaves in place. The colour tests read per-corner float colours and
 * the transformed vertices after a visit, and the script test records what a recording engine was
 * posted for each input handler.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mirelo/foundation/Acceleration.h"
#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerTouchAllAtOnce.h"
#include "mirelo/foundation/EventListenerTouchOneByOne.h"
#include "mirelo/foundation/Touch.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/LayerColor.h"
#include "mirelo/scene/LayerGradient.h"
#include "tests/mirelo/scene/SceneTestSupport.h"
#include "tests/support/RecordingScriptEngine.h"

namespace mirelo {
namespace {

class LayerTest : public ::testing::Test {
 protected:
  AutoreleasePool pool_{"layer test"};
};

// The layer is as large as the window and has a centred anchor point, but that anchor is ignored
// for positioning, so its local origin maps to the parent's origin.
TEST_F(LayerTest, ALayerCoversTheWindowFromItsLowerLeftCorner) {
  auto* layer = Layer::create();
  const Size win = Director::getInstance()->getWinSize();
  EXPECT_TRUE(layer->getContentSize().equals(win));
  EXPECT_TRUE(layer->getAnchorPoint().equals(Vec2(0.5f, 0.5f)));
  EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
  Vec3 corner;
  // w = 1 makes the transform apply its translation to the origin, so this reads where the
  // lower-left corner lands.
  layer->getNodeToParentTransform().transformVector(0, 0, 0, 1, &corner);
  EXPECT_FLOAT_EQ(corner.x, 0);
  EXPECT_FLOAT_EQ(corner.y, 0);
  layer->setTag(2);
  EXPECT_EQ(layer->getDescription(), "<Layer | Tag = 2>");
}

// A new layer has no touch listener. The mode and the swallow flag are only stored until
// setTouchEnabled(true) builds a listener from them.
TEST_F(LayerTest, TouchListenersFollowTheModeAndTheSwitches) {
  auto* layer = Layer::create();
  EXPECT_EQ(layer->getTouchListener(), nullptr);

  // Changing the mode while touches are off only stores it; the listener made later uses it.
  layer->setTouchMode(Layer::ONE_BY_ONE);
  EXPECT_EQ(layer->getTouchListener(), nullptr);
  layer->setSwallowsTouches(false);
  layer->setTouchEnabled(true);
  auto* oneByOne = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
  ASSERT_NE(oneByOne, nullptr);
  EXPECT_FALSE(oneByOne->isSwallowTouches());
  EXPECT_EQ(oneByOne->getNode(), layer);
  EXPECT_TRUE(oneByOne->getBeganCallback()(nullptr, nullptr));  // the layer's own handler claims

  // A change while enabled registers a new listener of the new kind.
  layer->setTouchMode(Layer::ALL_AT_ONCE);
  EXPECT_NE(dynamic_cast<EventListenerTouchAllAtOnce*>(layer->getTouchListener()), nullptr);
  layer->setTouchEnabled(false);
  EXPECT_EQ(layer->getTouchListener(), nullptr);

  layer->setKeyboardEnabled(true);
  EXPECT_NE(layer->getKeyboardListener(), nullptr);
  // Enabling the keyboard also makes isKeyInputEnabled report true, and turning key input off
  // removes that same keyboard listener.
  EXPECT_TRUE(layer->isKeyInputEnabled());
  layer->setKeyInputEnabled(false);
  EXPECT_EQ(layer->getKeyboardListener(), nullptr);
  layer->setAccelerometerEnabled(true);
  EXPECT_NE(layer->getAccelerationListener(), nullptr);
  layer->setAccelerometerEnabled(false);
  EXPECT_EQ(layer->getAccelerationListener(), nullptr);
}

TEST_F(LayerTest, LayerColorHoldsItsColourAsFloatsAndItsBlend) {
  // Alpha 128 is kept as the float 128 / 255, about 0.502, at every corner.
  auto* layer = LayerColor::create(ColorRGBA(0, 0, 0, 128));
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(layer->getSquareColors()[i].a, 128 / 255.0f);
    EXPECT_FLOAT_EQ(layer->getSquareColors()[i].r, 0);
  }
  EXPECT_EQ(layer->getBlendFunc().src, static_cast<GLenum>(GL_SRC_ALPHA));
  EXPECT_EQ(layer->getBlendFunc().dst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));

  layer->setContentSize(Size(30, 40));
  layer->setPosition(10, 20);
  // The visit uses an identity parent transform. A 30 x 40 layer at (10, 20) then has corners x =
  // 10..40 and y = 20..60, in the order (0,0), (w,0), (0,h), (w,h).
  layer->visit(Director::getInstance()->getRenderer(), Mat4(), 0);
  // Drops the commands the visit queued on the shared renderer; only the vertices the visit
  // computed are checked.
  Director::getInstance()->getRenderer()->clear();
  const Vec3 expected[4] = {{10, 20, 0}, {40, 20, 0}, {10, 60, 0}, {40, 60, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(layer->getTransformedVertices()[i].x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(layer->getTransformedVertices()[i].y, expected[i].y) << i;
    EXPECT_FLOAT_EQ(layer->getTransformedVertices()[i].z, expected[i].z) << i;
  }

  // Opacity through the node reaches the vertex colours.
  layer->setOpacity(255);
  // Opacity 255 reaches the corner alpha as 1.
  EXPECT_FLOAT_EQ(layer->getSquareColors()[3].a, 1);
}

// The gradient goes from opaque red to blue with alpha 51 / 255 = 0.2, so at progress t red is 1 -
// t, blue is t and alpha is 1 - 0.8t. With plain interpolation the downward vector stops short of
// both ends (0.146447 and 0.853553, which sum to 1). A zero vector leaves every corner at the
// start colour.
TEST_F(LayerTest, GradientCornersFollowTheVector) {
  struct Case {
    const char* label;
    Vec2 vector;
    bool compressed;
    float t[4];  // progress from start to end at (0,0), (w,0), (0,h), (w,h)
  };
  const Case cases[] = {
      {"down, compressed", {0, -1}, true, {0, 0, 1, 1}},
      {"down, plain", {0, -1}, false, {0.146447f, 0.146447f, 0.853553f, 0.853553f}},
      {"right, compressed", {1, 0}, true, {1, 0, 1, 0}},
      {"diagonal", {1, 1}, true, {1, 0.5f, 0.5f, 0}},
      {"none", {0, 0}, true, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    auto* layer = LayerGradient::create(ColorRGBA(255, 0, 0, 255), ColorRGBA(0, 0, 255, 51), c.vector);
    layer->setCompressedInterpolation(c.compressed);
    for (int i = 0; i < 4; ++i) {
      const ColorRGBAF& color = layer->getSquareColors()[i];
      EXPECT_NEAR(color.r, 1 - c.t[i], 1e-5) << c.label << " corner " << i;
      EXPECT_NEAR(color.b, c.t[i], 1e-5) << c.label << " corner " << i;
      EXPECT_NEAR(color.a, 1 - 0.8f * c.t[i], 1e-5) << c.label << " corner " << i;
    }
  }
}

// Every input handler of a layer tells a script binding installed for the layer's script type of its call,
// with what the call carried; a layer of script type 0 tells nothing. A touch that begins is claimed
// whatever the binding answers.
TEST_F(LayerTest, InputHandlersReachAScriptBindingOfTheLayersType) {
  const struct {
    const char* what;
    int kind;  // of the binding installed before the layer is made; -1 for none
    bool told;
  } cases[] = {{"no binding", -1, false}, {"kind 0", 0, false}, {"kind 1", 1, true}, {"kind 2", 2, true}};
  Touch first;
  Touch second;
  const std::vector<Touch*> both{&first, &second};
  Acceleration tilt(0.1, 0.2, 0.3, 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Emplaced only when a kind is given, before Layer::create; the optional destroys it at the
    // end of each iteration.
    std::optional<test::ScopedScriptEngine> engine;
    if (c.kind >= 0) engine.emplace(c.kind);
    auto* layer = Layer::create();
    EXPECT_TRUE(layer->onTouchBegan(&first, nullptr));  // the binding answers 0
    layer->onTouchMoved(&first, nullptr);
    layer->onTouchEnded(&second, nullptr);
    layer->onTouchCancelled(&second, nullptr);
    layer->onTouchesBegan(both, nullptr);
    layer->onTouchesMoved(both, nullptr);
    layer->onTouchesEnded({&second}, nullptr);
    layer->onTouchesCancelled({}, nullptr);
    layer->onAcceleration(&tilt, nullptr);
    layer->onKeyPressed(7, nullptr);
    layer->onKeyReleased(9, nullptr);
    // With no engine there is nothing to read; the kind 0 case still reads its engine and expects
    // it to be empty.
    if (!engine) continue;

    // Maps a touch pointer back to its label; any pointer other than &first prints as "second".
    const auto name = [&](const void* p) { return std::string(p == &first ? "first" : "second"); };
    std::vector<std::string> heard;
    for (const test::RecordingScriptEngine::Posted& p : engine->get()->posted) {
      EXPECT_EQ(p.node, layer);
      std::string line;
      // Phases follow the handler order in the expected list: began 0, moved 1, ended 2, cancelled
      // 3.
      switch (p.kind) {
        case ScriptEventKind::LayerTouch:
          line = "touch " + std::to_string(p.phase) + " " + name(p.touch);
          break;
        case ScriptEventKind::LayerTouches:
          line = "touches " + std::to_string(p.phase);
          for (Touch* touch : p.touches) line += " " + name(touch);
          break;
        case ScriptEventKind::LayerAcceleration:
          line = p.acceleration == &tilt ? "acceleration" : "another acceleration";
          break;
        case ScriptEventKind::LayerKey:
          line = (p.pressed ? "pressed " : "released ") + std::to_string(p.keyCode);
          break;
        // An event of any other kind becomes a line that cannot match the expected list, so the
        // comparison fails.
        default:
          line = "event of kind " + std::to_string(static_cast<int>(p.kind));
      }
      heard.push_back(line);
    }
    const std::vector<std::string> all{"touch 0 first",
                                       "touch 1 first",
                                       "touch 2 second",
                                       "touch 3 second",
                                       "touches 0 first second",
                                       "touches 1 first second",
                                       "touches 2 second",
                                       "touches 3",
                                       "acceleration",
                                       "pressed 7",
                                       "released 9"};
    // Kinds 1 and 2 must hear all eleven calls in order; kind 0 must hear none.
    EXPECT_EQ(heard, c.told ? all : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace mirelo
