/*
 * Turns the visible size into menu positions: fixed numbers given for a 1920 × 1080 design are
 * scaled to the screen, and wide tablets and 3:2 screens move the columns. A 3:2 screen counts as
 * a wide tablet first, then gets its own overrides.
 */
#include "game/MenuLayout.h"

#include "game/ScreenClass.h"

namespace pelvarin {

using mirelo::Size;
using mirelo::Vec2;

namespace {

// Positions given in 1920ths of the width and 1080ths of the height.
Vec2 at(const Size& V, float x1920, float y1080) {
  // On a screen 2436 wide, x1920 = 960 lands at 1218.
  return {x1920 / 1920.0f * V.width, y1080 / 1080.0f * V.height};
}

bool wideTablet(const Size& V) {
  return isTabletWidth(V) || isThreeTwoScreen(V);
}

}  // namespace

float artScale(const Size& V) {
  // For example, 1 on a 1080-pixel-high screen and about 0.667 on a 720-pixel one.
  return V.height / 1080.0f;
}

HomeLayout homeLayout(const Size& V) {
  float x = 0.566f * V.width;
  if (wideTablet(V)) x -= 0.1f * V.width;
  // The offsets scale with the height, like the art: at 1080 high, Play sits at y 140.4 + 305 =
  // 445.4 and Options at y 140.4, 59 pixels to the right.
  return {{x, 0.13f * V.height + 305.0f / 1080.0f * V.height},
          {x + 59.0f / 1080.0f * V.height, 0.13f * V.height}};
}

OptionsLayout optionsLayout(const Size& V) {
  struct Columns {
    float sound, leaderboard, share, rate, back;
  };
  Columns x{1017.6f, 1017.6f, 1421.6f, 1421.6f, 1293.6f};
  float board = 0.73f;
  if (wideTablet(V)) {
    x = {645, 645, 1185, 1185, 1030};
    board = 0.6f;
  }
  // Applied after the tablet columns, so on a 3:2 screen only sound and leaderboard move, while
  // share, rate and back keep the tablet values.
  if (isThreeTwoScreen(V)) x.sound = x.leaderboard = 685;
  return {{board * V.width, 0.5f * V.height},
          at(V, x.sound, 546),
          at(V, x.leaderboard, 422),
          at(V, x.share, 546),
          at(V, x.rate, 422),
          at(V, x.back, 280)};
}

PauseLayout pauseLayout(const Size& V) {
  float left = 576;  // the sound and quit buttons
  float close = 852;
  if (wideTablet(V)) {
    left = 450;
    close = 820;
  }
  // As in `optionsLayout`, the 3:2 value replaces the tablet one only for the left column.
  if (isThreeTwoScreen(V)) left = 492;
  return {at(V, 960, 540), at(V, left, 546), at(V, left, 422), at(V, 980, 422), at(V, close, 280)};
}

float goalFontSize(const Size& V) {
  return sizeForScreenClass(V, 160, 128, 80);
}

}  // namespace pelvarin
