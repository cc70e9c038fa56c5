#pragma once

// What the tests of the screens around the play screen share: the user's settings kept in a folder of the
// test run (never the real one), taps on a node as a player would make them, and a count of the effect
// sources left tied up.

#include <string>

#include "game/Singleton.h"
#include "mirelo/foundation/Size.h"
#include "mirelo/foundation/Vec2.h"
#include "tests/game/PlayTestSupport.h"

namespace mirelo {
class Node;
namespace ui {
class Button;
}
}  // namespace mirelo

namespace pelvarin::test {

// Where this test program keeps the user's settings (the folder the settings file lives in).
const std::string& settingsFolder();
// Forgets the stored settings, in memory and on disk, as on a first launch.
void forgetSettings();

// The run as Play and a game over leave it: level 1, no money, no dynamite, no boost.
::testing::AssertionResult isFreshRun(const Singleton& state);

// The middle of a node on the screen, in design coordinates.
mirelo::Vec2 centreOf(mirelo::Node* node);
// Where a player touches a shop offer on a screen of visible size V: a little above the foot of its icon.
mirelo::Vec2 offerTouchPoint(int offer, const mirelo::Size& V);

// Effect sources that hold on to a sound nobody will stop: paused ones, and ones that loop.
int tiedUpSources();
// How many effect sources the game started on the file that it has not stopped, paused or given to another
// effect since (in this suite an effect never ends by itself: nothing renders its sound).
int timesStarted(const char* file);
// The first button under the node (itself included) whose normal image is the file; null when none is.
mirelo::ui::Button* findButton(mirelo::Node* root, const std::string& normalImage);

class ScreensSuite : public PlayScreenSuite {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Taps a node's middle and lets the frame that handles the tap run; while the director is paused a frame
  // comes only every quarter of a second.
  void tapOn(mirelo::Node* node);
  void tapAt(const mirelo::Vec2& where);
  // Runs frames until a T is the running scene's; null when none is within the time.
  template <class T>
  T* waitFor(double seconds = 3) {
    support::UndrawnFrames undrawn;  // a wait for a screen reads the scene's tree, not its pixels
    for (int frame = 0; frame <= static_cast<int>(seconds * 60); ++frame) {
      if (T* found = game_->find<T>()) return found;
      game_->step(1);
    }
    return nullptr;
  }
  // The play screen of the level on a level file written by the test, drawn (its buttons take taps).
  GameLayer* playShown(const std::string& levelText, int level = 1);
};

}  // namespace pelvarin::test
