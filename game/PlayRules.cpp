/*
 * Turns numbers from a 1920 x 1080 reference layout into pixels of the visible size. It also holds
 * the claw's geometry and timing, the money count-up and the lucky bag's mapping. All of these are
 * pure functions without state. Positions go through across and up, and some choices branch on the
 * screen class from ScreenClass.
 */
#include "game/PlayRules.h"

#include <algorithm>
#include <cmath>

#include "game/ScreenClass.h"

namespace pelvarin {

using mirelo::Rect;
using mirelo::Size;
using mirelo::Vec2;

namespace {

// Layout positions are given in 1920ths of the width and 1080ths of the height.
float across(const Size& V, float x1920) {
  // For example, x 98 on a screen 1280 pixels wide gives 65.3 pixels.
  return x1920 / 1920.0f * V.width;
}
float up(const Size& V, float y1080) {
  return y1080 / 1080.0f * V.height;
}

// Angles are taken as the game always converted them, with pi as 3.1415927.
constexpr float kPi = 3.1415927f;
float radians(float degrees) {
  return degrees * kPi / 180.0f;
}

}  // namespace

HudLayout hudLayout(const Size& V) {
  struct Columns {
    float money, goal, level, time, pause;
  };
  Columns x{98, 276, 1730, 1848, 1574};
  // The order of the two tests matters. A 3:2 screen first takes the tablet columns, and the next
  // line then overwrites them. So a 1536 x 1024 screen, which is both tablet width and 3:2, ends
  // with the 3:2 columns.
  if (isTabletWidth(V) || isThreeTwoScreen(V)) x = {130, 368, 1670, 1826, 1462};
  if (isThreeTwoScreen(V)) x = {120, 328, 1694, 1836, 1510};
  const float fontSize = sizeForScreenClass(V, 56, 44.8f, 28);
  // For example, a screen 1080 high puts every label at y 988.
  const float y = V.height - up(V, 92);
  return {fontSize,
          {across(V, x.money), y},
          {across(V, x.goal), y},
          {across(V, x.level), y},
          {across(V, x.time), y},
          {across(V, x.pause), up(V, 970)}};
}

float scoreFontSize(const Size& V) {
  return sizeForScreenClass(V, 60, 48, 30);
}

Vec2 popupStart(const Size& V) {
  // This works out to 0.79 of the height.
  return {0.5f * V.width, 0.85f * V.height - 0.06f * V.height};
}

// The flight's heights are 92 / 1920 of the width, not 1080ths of the height, as the game always had them.
Vec2 popupWaypoint(const Size& V) {
  // The waypoint sits at 0.3 of the width. On 1024 x 768 its y is 768 - 49.07 = 718.9.
  return {0.5f * V.width - 0.2f * V.width, V.height - across(V, 92)};
}

Vec2 popupEnd(const Size& V) {
  return {across(V, 98), V.height - across(V, 92)};
}

Vec2 dynamiteIconPosition(int index, const Size& V) {
  // Each icon is 20/1920 of the width further right. On a 1920-wide screen, index 2 sits at x
  // 1140.
  return {across(V, 1100.0f + 20.0f * static_cast<float>(index)), up(V, 900)};
}

Vec2 dynamiteIconEntry(const Size& V) {
  return {across(V, 1120), up(V, 1020)};
}

Rect dynamiteArea(const Size& V) {
  return Rect(across(V, 1100), up(V, 900), across(V, 100), up(V, 60));
}

Rect fieldArea(const Size& V) {
  return Rect(0, 0, V.width, 0.78f * V.height);
}

Vec2 minerPosition(const Size& V) {
  return {0.52f * V.width, 0.85f * V.height - 0.042f * V.height};
}

Vec2 strengthSignPosition(const Size& V) {
  return {across(V, 1200), up(V, 1010)};
}

int backgroundNumber(int level) {
  // Keeps the result within 0 to 9 even for a negative level: level 13 gives 3, and level -3 gives
  // 7.
  return ((level % 10) + 10) % 10;
}

Vec2 gridToScreen(int x, int y, const Size& V) {
  const double w = V.width;
  const double h = V.height;
  // Grid x 0..672 maps to 0.08w..0.92w, and y is flipped: grid y 0 maps to the full height and
  // grid y 448 to 0.16h. On 1920 x 1080, (336, 224) maps to (960, 626.4). The sums are done in
  // double before the cast to float.
  return {static_cast<float>(0.08 * w + 0.84 * w * x / 672.0),
          static_cast<float>(0.16 * h + 0.84 * h * (448.0 - y) / 448.0)};
}

Vec2 clawPivot(const Size& V) {
  return {0.5f * V.width, 0.85f * V.height};
}

Size clawContentSize(const Size& V) {
  return {across(V, 80), across(V, 71)};
}

float hookOffset(const Size& V) {
  return across(V, isTabletWidth(V) || isThreeTwoScreen(V) ? 8.5f : 6.0f);
}

float clawReach(const Size& V) {
  return isTabletWidth(V) || isThreeTwoScreen(V) ? V.height : 1.1f * V.height;
}

float clawShotDuration(const Size& V) {
  // Dividing by half the height makes the time depend only on the screen class: 2 s on a tablet or
  // 3:2 screen, and 2.2 s on any other.
  return clawReach(V) / (0.5f * V.height);
}

Vec2 clawShotTarget(const Vec2& from, float angle, float reach) {
  const float a = radians(angle);
  // An angle of 0 points straight down, and a positive angle goes to the left. For example, 30
  // degrees with reach 100 moves by (-50, -86.6).
  return {from.x - reach * std::sin(a), from.y - reach * std::cos(a)};
}

int swingDirection(int draw) {
  // For a non-negative draw, an odd draw gives +1 and an even draw gives -1.
  return 2 * (draw % 2) - 1;
}

bool isInReach(const Vec2& clawPosition, const Size& clawSize, const Vec2& itemPosition,
               const Size& itemSize) {
  // For example, a claw of 80 x 71 and an item of 100 x 60 give a limit of 311 / 4 = 77.75 pixels.
  // The test is strict, so a distance of exactly the limit is out of reach.
  const float limit = (clawSize.width + clawSize.height + itemSize.width + itemSize.height) / 4.0f;
  return (clawPosition - itemPosition).length() < limit;
}

float reelDuration(const Vec2& from, const Vec2& pivot, float pullSpeed) {
  // A pull speed of zero or below gives 0 s instead of a division by zero or a negative time.
  return pullSpeed > 0.0f ? (from - pivot).length() / pullSpeed : 0.0f;
}

Vec2 hangingOffset(float itemHeight, float clawHeight, float angle, bool tablet) {
  // For example, an item 60 high and a claw 71 high give 30 + 28.4 = 58.4. On a tablet this grows
  // to 70.08, in the same direction as clawShotTarget.
  float d = 0.5f * itemHeight + 0.4f * clawHeight;
  if (tablet) d *= 1.2f;
  const float a = radians(angle);
  return {-d * std::sin(a), -d * std::cos(a)};
}

const char* valueSound(const std::function<float()>& value) {
  // Thresholds: below 50 is low, from 50 up to below 500 is normal, and 500 or more is high.
  // value() is called again for the second test.
  if (value() < 50) return "low-value.mp3";
  if (value() < 500) return "normal-value.mp3";
  return "high-value.mp3";
}

float mouseScale(const Size& V) {
  // For example, a screen 1080 high gives a scale of 1.44.
  return V.height / 1080.0f * 1.44f;
}

float mouseWalkSpeed(int draw, float height) {
  // spread comes to trunc(0.075 * height + 1). For a height of 100 it is 8, so a non-negative draw
  // gives a speed of 12.5 to 19.5.
  const int spread = static_cast<int>(std::trunc(height / 5.0f - 0.125f * height + 1.0f));
  return 0.125f * height + static_cast<float>(spread > 0 ? draw % spread : 0);
}

int countUpStep(int gain, int shown, int money) {
  // Example with gain 125 and money 1125, counting from 1000: q is 12 and r is 5. Ten steps of 12
  // reach 1120. The next step would give 1132, which equals 1000 + 11 * 12, so it becomes 1132 -
  // 12 + 5 = 1125.
  if (shown == money) return shown;
  const int q = gain / 10;
  const int r = gain % 10;
  int next;
  if (r == 0) {
    next = shown + q;
  } else if (shown <= 9) {
    next = shown + 1;
  } else {
    next = shown + q;
    // The eleventh step of a tenth becomes the remainder instead, which lands on the money.
    if (next == (money - gain) + 11 * q) next = next - q + r;
  }
  // A gain below 10 has no tenth to step by: without this the label would never reach the money.
  if (next == shown) next = shown + 1;
  // The cap keeps any step from going past the money.
  return std::min(next, money);
}

LuckyBagOutcome luckyBagOutcome(int k) {
  // Draws 4 and 3 are the only special cases; every other draw pays money.
  if (k == 4) return LuckyBagOutcome::Dynamite;
  if (k == 3) return LuckyBagOutcome::Strength;
  return LuckyBagOutcome::Money;
}

}  // namespace pelvarin
