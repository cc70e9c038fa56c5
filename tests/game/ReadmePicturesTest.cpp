// Every screen of a run draws, on the default device and on the small tablet (1024 x 768): home, goal, play
// (the claw on its way down), level end and shop (an offer selected, its description shown). With
// PELVARIN_PICTURES=FOLDER set (./dev pictures does), each screen is also written there as a half-size PNG:
// the README's pictures, made again by the same command; the tablet's are named "tablet-" and the screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "game/EndLayer.h"
#include "game/GameLayer.h"
#include "game/GoalLayer.h"
#include "game/HomeLayer.h"
#include "game/ShopLayer.h"
#include "game/ShopRules.h"
#include "game/Singleton.h"
#include "ioskit/Bitmap.h"
#include "ioskit/Headless.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/text/LabelTTF.h"
#include "tests/game/ScreenTestSupport.h"
#include "tests/support/GameDriver.h"

namespace pelvarin {
namespace {

// Distinct colours in a sample of the picture: a screen that drew its art has many.
int colourVariety(const ioskit::Bitmap& frame) {
  std::set<uint32_t> seen;
  for (int y = 0; y < frame.height(); y += 16)
    for (int x = 0; x < frame.width(); x += 16) {
      const auto p = frame.pixel(x, y);
      seen.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
    }
  return static_cast<int>(seen.size());
}

// The share of the sampled points at which two pictures of one size differ: a screen drawn anew, not the
// last one left standing, differs from it almost everywhere.
double changedShare(const ioskit::Bitmap& a, const ioskit::Bitmap& b) {
  int samples = 0, changed = 0;
  for (int y = 0; y < a.height(); y += 16)
    for (int x = 0; x < a.width(); x += 16) {
      ++samples;
      changed += a.pixel(x, y) != b.pixel(x, y);
    }
  return samples ? static_cast<double>(changed) / samples : 0;
}

struct Device {
  const char* prefix;  // of the pictures' names
  support::GameDriver::Screen screen;
};

class ReadmePictures : public ::testing::TestWithParam<Device> {};

TEST_P(ReadmePictures, EveryScreenOfARunDraws) {
  const char* folder = std::getenv("PELVARIN_PICTURES");
  support::GameDriver game;
  std::srand(3);
  Singleton::getInstance().resetRun();
  ASSERT_TRUE(game.start(GetParam().screen, [] { return HomeLayer::createScene(); }));
  const mirelo::Size V = game.visibleSize();
  const struct {
    const char* name;
    std::function<mirelo::Scene*()> scene;
    std::function<void()> then;
  } screens[] = {
      {"home", nullptr, [&] { game.step(30); }},
      // The boards have slid in well before their two-second hand-overs.
      {"goal", [] { return GoalLayer::createScene(); }, [&] { game.step(100); }},
      {"play", [] { return GameLayer::createScene(); },
       [&] {
         game.step(70);
         game.tap({0.5f * V.width, 0.47f * V.height});  // the claw shoots
         game.step(45);
       }},
      {"level-end", [] { return EndLayer::createScene(0); }, [&] { game.step(100); }},
      {"shop", [] { return ShopLayer::createScene(); },
       [&] {
         game.step(30);
         // The first offer made is selected: its description shows.
         ShopLayer* shop = game.find<ShopLayer>();
         ASSERT_NE(shop, nullptr);
         int offer = 0;
         while (offer + 1 < kOfferCount && shop->getPrice(offer) == 0) ++offer;
         game.tap(test::offerTouchPoint(offer, V));
         game.step(2);
         EXPECT_EQ(shop->getDescriptionLabel()->getString(), offerInfo(offer).description);
       }},
  };
  ioskit::Bitmap previous;
  for (const auto& s : screens) {
    SCOPED_TRACE(s.name);
    if (s.scene) ASSERT_TRUE(game.show(s.scene));
    s.then();
    ioskit::Bitmap frame;
    ASSERT_TRUE(ioskit::Headless::captureFrame(frame));
    EXPECT_GT(colourVariety(frame), 40);
    if (!previous.empty()) {
      ASSERT_EQ(frame.width(), previous.width());
      EXPECT_GT(changedShare(frame, previous), 0.5)
          << "the screen is drawn, not the one before left standing";
    }
    previous = frame;
    if (!folder) continue;
    ioskit::Bitmap half(frame.width() / 2, frame.height() / 2);
    half.drawImage(frame, {{0, 0}, {double(half.width()), double(half.height())}});
    EXPECT_TRUE(half.writePNG(std::string(folder) + "/" + GetParam().prefix + s.name + ".png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, ReadmePictures,
                         ::testing::Values(Device{"", {}}, Device{"tablet-", {1024, 768, 1}}),
                         [](const auto& info) { return *info.param.prefix ? "Tablet" : "Phone"; });

}  // namespace
}  // namespace pelvarin
