#pragma once

#include <string_view>

namespace pelvarin {

class Singleton;

// The kinds of buried things, by the codes the rest of the game stores. 0 and 5 name no kind.
enum ItemKind : int {
  NoKind = 0,
  SmallGold = 1,
  MediumGold = 2,
  LargeGold = 3,
  HugeGold = 4,
  MediumRock = 6,
  LargeRock = 7,
  LuckyBag = 8,
  Diamond = 9,
  RedDiamond = 10,
  Mouse = 11,
  DiamondMouse = 12,
  Tnt = 13,
  Bone = 14,
  Skull = 15,
};

// One row of the kind table. Sizes are in 1920ths of the screen width; pull speeds in hundredths of the
// screen height per second. A lucky bag's value and speed are drawn when it is made (see below).
struct KindInfo {
  ItemKind kind;
  std::string_view name;     // in level files
  const char* image;         // image file; the frame-name pattern for the two mice
  int value;                 // base value
  float pullSpeedInHeights;  // base pull speed, in multiples of V.height / 100
  float width;               // content size, 1920ths of V.width (zero for mice: their frame's size)
  float height;
};

// The row of a kind, or null for codes that name no kind.
const KindInfo* kindInfo(int kind);
// The kind a level file's name stands for (whole, case-sensitive), or NoKind.
int kindFromName(std::string_view name);
bool isMouse(int kind);

// A lucky bag's base value and pull speed from two draws of the random generator, in that order.
int luckyBagValue(int draw);
float luckyBagPullSpeed(int draw, float heightUnit);

// What a thing pays and how fast it comes up once the run's boosts are applied. The clover boost draws
// a bag's value from the random generator at every call.
float effectiveValue(int kind, int baseValue, const Singleton& state);
float effectivePullSpeed(float basePullSpeed, float heightUnit, const Singleton& state);

}  // namespace pelvarin
