// A steady frame allocates nothing of the engine's own: what the director, the renderer, self-drawing
// sprites, a batch node and a label need from frame to frame is kept and reused once it has grown to its
// size. The GL driver's allocations are its own affair and counted apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioskit/Clock.h"
#include "mirelo/scene/LayerColor.h"
#include "mirelo/scene/Sprite.h"
#include "mirelo/scene/SpriteBatchNode.h"
#include "mirelo/text/Label.h"
#include "tests/mirelo/text/TextTestSupport.h"
#include "tests/support/AllocationProbe.h"
#include "tests/support/ScopedVirtualClock.h"

namespace mirelo::test {
namespace {

class SteadyFrameTest : public TextGLTest {
 protected:
  void SetUp() override {
    TextGLTest::SetUp();
    useTarget(128, 64);
  }

  // One frame of the director, as the display link runs it.
  static void frame() {
    ioskit::Clock::advance(1.0 / 60);
    Director::getInstance()->drawScene();
  }

  support::ScopedVirtualClock clock_;
};

TEST_F(SteadyFrameTest, MovingSpritesABatchNodeAndACountingLabelAllocateNothing) {
  if (!support::AllocationProbe::available()) GTEST_SKIP() << "no allocation hooks in this build";
  Texture2D* texture = makeTexture(4, 4, [](int, int) { return 0xff8040ffu; });
  Scene* scene = Scene::create();
  std::vector<Sprite*> moving;
  auto addSprites = [&](Node* parent, int count) {
    for (int i = 0; i < count; ++i) {
      Sprite* sprite = Sprite::createFromTexture(texture);
      parent->addChild(sprite);
      moving.push_back(sprite);
    }
  };
  // Self-drawing sprites on both sides of a colour layer, so that the renderer draws quads in more than
  // one batch a frame; a batch node whose atlas grows past its first capacity; a label counting.
  addSprites(scene, 20);
  scene->addChild(LayerColor::create(ColorRGBA(0, 0, 80, 80)));
  addSprites(scene, 20);
  SpriteBatchNode* batch = SpriteBatchNode::createFromTexture(texture, 0);
  scene->addChild(batch);
  addSprites(batch, 40);
  Label* counter = Label::createFromFontFile("0", kGameFont, 16);
  ASSERT_NE(counter, nullptr);
  counter->setPosition(64, 32);
  scene->addChild(counter);
  Director::getInstance()->runWithScene(scene);

  int tick = 0;
  auto step = [&] {
    ++tick;
    for (size_t i = 0; i < moving.size(); ++i) {
      moving[i]->setPosition(static_cast<float>((i * 7 + tick) % 128),
                             static_cast<float>((i * 13 + tick) % 64));
    }
    counter->setString(std::to_string(tick % 100));
    frame();
  };
  // Every digit drawn once and every buffer at its size.
  for (int i = 0; i < 40; ++i) step();

  support::AllocationProbe probe(true);
  for (int i = 0; i < 20; ++i) step();
  probe.stop();
  EXPECT_EQ(probe.programAllocations(), 0u) << "allocated at:\n" << probe.programSites();
  // The probe saw the frames: the driver allocates as it draws them.
  EXPECT_GT(probe.driverAllocations(), 0u);
}

}  // namespace
}  // namespace mirelo::test
