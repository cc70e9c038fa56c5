#include <gtest/gtest.h>

#include "game/GameLayer.h"
#include "game/Singleton.h"
#include "ioskit/Bitmap.h"
#include "ioskit/Headless.h"
#include "tests/support/GameDriver.h"

namespace {

// The top bar of a level-3 play screen: money, goal, level and time, drawn the same on every start.
ioskit::Bitmap topBarOfAFreshStart() {
  support::GameDriver game;
  pelvarin::Singleton::getInstance().resetRun();
  pelvarin::Singleton::getInstance().level = 3;
  EXPECT_TRUE(game.start({1136, 640, 2}, [] { return pelvarin::GameLayer::createScene(); }));
  game.step(2);
  ioskit::Bitmap frame;
  EXPECT_TRUE(ioskit::Headless::captureFrame(frame));
  ioskit::Bitmap bar(1136, 90);
  for (int y = 0; y < bar.height(); ++y)
    for (int x = 0; x < bar.width(); ++x) bar.setPixel(x, y, frame.pixel(x, y));
  return bar;
}

}  // namespace

// A shell stopped and started again in one process (as the tests and the screenshot tool do) must draw
// as the first one did: nothing of the first GL context (programs, textures, cached GL state) may
// survive into the second.
TEST(GameRestartTest, ASecondStartInOneProcessDrawsLikeTheFirst) {
  const ioskit::Bitmap first = topBarOfAFreshStart();
  const ioskit::Bitmap second = topBarOfAFreshStart();
  ASSERT_EQ(first.width(), second.width());
  int differing = 0;
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x)
      if (first.pixel(x, y) != second.pixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0);
  // And the bar is really drawn: the money board is wood, not the clear colour or white.
  const auto board = first.pixel(20, 45);
  EXPECT_LT(board[2], 200);
}
