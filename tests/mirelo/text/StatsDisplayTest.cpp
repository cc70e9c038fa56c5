// The director's statistics display: three character-map labels over the built-in digits image, drawn after
// the scene when switched on, showing the frame's draw calls and vertices.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ioskit/Clock.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/render/TextureCache.h"
#include "mirelo/text/LabelAtlas.h"
#include "tests/mirelo/text/TextTestSupport.h"
#include "tests/support/ScopedVirtualClock.h"

namespace mirelo::test {
namespace {

class StatsDisplayTest : public TextGLTest {
 protected:
  void SetUp() override {
    TextGLTest::SetUp();
    useTarget(256, 128);
  }

  // One frame of the director into the test's target, cleared to opaque black as render() does, and read
  // back as render() does.
  ioskit::Bitmap frame() {
    ioskit::Clock::advance(1.0 / 60);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
    glClearColor(0, 0, 0, 1);
    Director::getInstance()->drawScene();
    ioskit::Bitmap picture = readPixels();
    for (int i = 0; i < picture.width() * picture.height(); ++i) picture.data()[i * 4 + 3] = 255;
    return picture;
  }

  // Pixels of a band of rows (GL coordinates) that are not black.
  static int inked(const ioskit::Bitmap& picture, int fromY, int toY) {
    int count = 0;
    for (int y = fromY; y < toY; ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const auto p = picture.pixel(x, picture.height() - 1 - y);
        count += (p[0] | p[1] | p[2]) != 0;
      }
    }
    return count;
  }

  // The digits label as the display draws it, alone.
  ioskit::Bitmap reference(const std::string& text, float y) {
    Texture2D* digits = Director::getInstance()->getTextureCache()->getTexture("/mr_fps_images");
    EXPECT_NE(digits, nullptr);
    LabelAtlas* label = LabelAtlas::create();
    EXPECT_TRUE(label->initFromText(text, digits, 12, 32, '.'));
    label->setIgnoreContentScale(true);
    label->setPosition(0, y);
    return render(label);
  }

  static bool sameRows(const ioskit::Bitmap& a, const ioskit::Bitmap& b, int fromY, int toY) {
    for (int y = fromY; y < toY; ++y) {
      for (int x = 0; x < a.width(); ++x) {
        const auto pa = a.pixel(x, a.height() - 1 - y);
        const auto pb = b.pixel(x, b.height() - 1 - y);
        for (int c = 0; c < 4; ++c) {
          if (std::abs(pa[c] - pb[c]) > 2) return false;
        }
      }
    }
    return true;
  }

  support::ScopedVirtualClock clock_;
};

// The labels stand 22 points apart from the bottom: frames per second at 0, draw calls at 22, vertices at 44.
// Their glyphs sit in rows 4 to 24 of each 32-pixel cell, so each label is compared on its own band.
TEST_F(StatsDisplayTest, DrawsTheFramesCountersAfterTheScene) {
  Director* director = Director::getInstance();
  Scene* scene = Scene::create();
  LabelAtlas* content = LabelAtlas::create();
  ASSERT_TRUE(
      content->initFromText("0", director->getTextureCache()->getTexture("/mr_fps_images"), 12, 32, '.'));
  content->setIgnoreContentScale(true);
  content->setPosition(200, 80);
  scene->addChild(content);
  director->runWithScene(scene);

  const ioskit::Bitmap off = frame();
  EXPECT_EQ(inked(off, 0, 76), 0);
  const auto batches = static_cast<unsigned long>(director->getRenderer()->getDrawnBatches());
  const auto vertices = static_cast<unsigned long>(director->getRenderer()->getDrawnVertices());
  ASSERT_EQ(batches, 1u);

  director->setDisplayStats(true);
  frame();
  const ioskit::Bitmap on = frame();
  EXPECT_TRUE(sameRows(on, reference("00.0", 0), 4, 24));
  char text[32];
  std::snprintf(text, sizeof text, "GL calls:%6lu", batches);
  EXPECT_TRUE(sameRows(on, reference(text, 22), 26, 46)) << text;
  std::snprintf(text, sizeof text, "GL verts:%6lu", vertices);
  EXPECT_TRUE(sameRows(on, reference(text, 44), 48, 68)) << text;

  // A new design resolution makes the labels again; they keep what they showed.
  director->getGLView()->setDesignResolutionSize(256, 128, DesignFitPolicy::STRETCH);
  const ioskit::Bitmap again = frame();
  EXPECT_TRUE(sameRows(again, on, 26, 68));

  // The rate is shown when more than 0.1 s has passed since it was last shown: after three frames with the
  // display on, four more of 1/60 s reach it at the seventh, and three after that do not. It is smoothed over
  // the frame times from 0.016 s; the virtual clock stands still inside a frame, so the drawing time is 0.
  float smoothed = 0.016f;
  for (int i = 0; i < 7; ++i) smoothed = 0.1f * static_cast<float>(1.0 / 60) + 0.9f * smoothed;
  for (int i = 0; i < 6; ++i) frame();
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.1f / %.3f", 1.0f / smoothed, 0.0f);
  EXPECT_TRUE(sameRows(frame(), reference(rate, 0), 4, 24)) << rate;

  director->setDisplayStats(false);
  EXPECT_EQ(inked(frame(), 0, 76), 0);
}

}  // namespace
}  // namespace mirelo::test
