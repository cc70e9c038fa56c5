#pragma once

// What the play-screen tests share: one game shell for the whole suite (starting it decodes every image
// once), level files written by the test into a folder searched before the bundle, and a look at which
// effects the game asked for and which of them still sound.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/GameLayer.h"
#include "mirelo/foundation/Size.h"
#include "mirelo/foundation/Vec2.h"
#include "tests/support/GameDriver.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UndrawnFrames.h"

namespace pelvarin::test {

// Every effect the play screen plays.
inline constexpr const char* kGameSounds[] = {"dig.mp3",           "low-value.mp3", "normal-value.mp3",
                                              "high-value.mp3",    "pull.mp3",      "score2.mp3",
                                              "last-10s-sound.wav"};

// Stops every effect and unloads the game's sounds, so that played() tells what was asked for since.
void forgetSounds();
// The effect's file has been loaded to play since forgetSounds.
bool played(const char* file);
// The effect id is a source that is playing now (and loops).
bool isSounding(unsigned soundId);
bool isLooping(unsigned soundId);

class PlayScreenSuite : public ::testing::Test {
 protected:
  static void startSuite(const support::GameDriver::Screen& screen);
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Writes the level's file and opens the play screen on it; null when the screen does not open.
  GameLayer* play(const std::string& levelText, int level = 1);
  // The play screen of a level from whatever file the search finds (or none).
  GameLayer* playLevel(int level);

  // Steps frame by frame until the condition holds; false when it does not within the limit. The frames
  // are left undrawn (these suites look at the game's state, not its pixels); the next step draws again.
  template <class Condition>
  bool stepUntil(Condition condition, int maxFrames = 120) {
    support::UndrawnFrames undrawn;
    for (int i = 0; i < maxFrames; ++i) {
      if (condition()) return true;
      game_->step(1);
    }
    return condition();
  }
  // A tap in the field, well below the ledge.
  void tapField() { game_->tap({0.5f * V.width, 0.3f * V.height}); }

  // A grid point's place on this screen, and the grid point straight below the claw at a depth in pixels.
  static mirelo::Vec2 screenPoint(int x, int y);
  static int gridBelowPivot(float depth);

  static std::unique_ptr<support::GameDriver> game_;
  static std::unique_ptr<support::TempFolder> levels_;
  mirelo::Size V;
};

}  // namespace pelvarin::test
