#pragma once

#include "mirelo/foundation/Size.h"
#include "mirelo/foundation/Vec2.h"

// Where the menus' buttons go on each screen class. V is the visible size in pixels; every point is a
// button's lower left corner (or a board's centre) in the layer's coordinates, origin bottom left.
namespace pelvarin {

// The home screen's two buttons.
struct HomeLayout {
  mirelo::Vec2 play;
  mirelo::Vec2 options;
};
HomeLayout homeLayout(const mirelo::Size& V);

// The options panel of the home screen.
struct OptionsLayout {
  mirelo::Vec2 board;
  mirelo::Vec2 sound;
  mirelo::Vec2 leaderboard;
  mirelo::Vec2 share;
  mirelo::Vec2 rate;
  mirelo::Vec2 back;
};
OptionsLayout optionsLayout(const mirelo::Size& V);

// The pause panel over the play screen; both next-level buttons (greyed and usable) share one place.
struct PauseLayout {
  mirelo::Vec2 board;
  mirelo::Vec2 sound;
  mirelo::Vec2 quit;
  mirelo::Vec2 nextLevel;
  mirelo::Vec2 close;
};
PauseLayout pauseLayout(const mirelo::Size& V);

// The font size of the goal on the goal screen.
float goalFontSize(const mirelo::Size& V);

// The scale that fits the game's art, drawn for a screen 1080 pixels high.
float artScale(const mirelo::Size& V);

}  // namespace pelvarin
