#include <gtest/gtest.h>

#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerTouchAllAtOnce.h"
#include "mirelo/foundation/EventListenerTouchOneByOne.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/LayerColor.h"
#include "mirelo/scene/LayerGradient.h"
#include "tests/mirelo/scene/SceneTestSupport.h"

namespace mirelo {
namespace {

class LayerTest : public ::testing::Test {
 protected:
  AutoreleasePool pool_{"layer test"};
};

TEST_F(LayerTest, ALayerCoversTheWindowFromItsLowerLeftCorner) {
  auto* layer = Layer::create();
  const Size win = Director::getInstance()->getWinSize();
  EXPECT_TRUE(layer->getContentSize().equals(win));
  EXPECT_TRUE(layer->getAnchorPoint().equals(Vec2(0.5f, 0.5f)));
  EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
  Vec3 corner;
  layer->getNodeToParentTransform().transformVector(0, 0, 0, 1, &corner);
  EXPECT_FLOAT_EQ(corner.x, 0);
  EXPECT_FLOAT_EQ(corner.y, 0);
  layer->setTag(2);
  EXPECT_EQ(layer->getDescription(), "<Layer | Tag = 2>");
}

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
  EXPECT_TRUE(layer->isKeyInputEnabled());
  layer->setKeyInputEnabled(false);
  EXPECT_EQ(layer->getKeyboardListener(), nullptr);
  layer->setAccelerometerEnabled(true);
  EXPECT_NE(layer->getAccelerationListener(), nullptr);
  layer->setAccelerometerEnabled(false);
  EXPECT_EQ(layer->getAccelerationListener(), nullptr);
}

TEST_F(LayerTest, LayerColorHoldsItsColourAsFloatsAndItsBlend) {
  auto* layer = LayerColor::create(ColorRGBA(0, 0, 0, 128));
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(layer->getSquareColors()[i].a, 128 / 255.0f);
    EXPECT_FLOAT_EQ(layer->getSquareColors()[i].r, 0);
  }
  EXPECT_EQ(layer->getBlendFunc().src, static_cast<GLenum>(GL_SRC_ALPHA));
  EXPECT_EQ(layer->getBlendFunc().dst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));

  layer->setContentSize(Size(30, 40));
  layer->setPosition(10, 20);
  layer->visit(Director::getInstance()->getRenderer(), Mat4(), 0);
  Director::getInstance()->getRenderer()->clear();
  const Vec3 expected[4] = {{10, 20, 0}, {40, 20, 0}, {10, 60, 0}, {40, 60, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(layer->getTransformedVertices()[i].x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(layer->getTransformedVertices()[i].y, expected[i].y) << i;
    EXPECT_FLOAT_EQ(layer->getTransformedVertices()[i].z, expected[i].z) << i;
  }

  // Opacity through the node reaches the vertex colours.
  layer->setOpacity(255);
  EXPECT_FLOAT_EQ(layer->getSquareColors()[3].a, 1);
}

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

}  // namespace
}  // namespace mirelo
