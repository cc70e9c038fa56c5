/*
 * Holds the table of buried-thing kinds, with their level-file names, images, base values, pull
 * speeds and sizes, and looks rows up by code or by name through a linear scan. It also turns
 * random draws into a lucky bag's value and pull speed. The run's boosts in `Singleton` are then
 * applied on top of the base value and speed.
 */
#include "game/ItemKind.h"

#include <cmath>
#include <cstdlib>

#include "game/Singleton.h"

namespace pelvarin {

namespace {

// The lookups scan this table from the top and return the first match.
constexpr KindInfo kKinds[] = {
    {SmallGold, "vangnho", "gold-small.png", 50, 20, 49, 44},
    {MediumGold, "vangvua", "gold-medium.png", 100, 14, 87, 80},
    {LargeGold, "vanglon", "gold-large.png", 250, 12, 171, 158},
    {HugeGold, "vangsieulon", "gold-huge.png", 500, 8, 239, 220},
    {MediumRock, "danho", "rock-medium.png", 11, 10, 91, 72},
    {LargeRock, "dalon", "rock-large.png", 20, 6, 136, 112},
    {LuckyBag, "tuimayman", "lucky-bag.png", 0, 0, 78, 110},  // value and speed drawn per bag
    {Diamond, "kimcuong", "diamond.png", 600, 60, 49, 44},
    {RedDiamond, "kimcuong2", "red-diamond.png", 900, 60, 52, 46},
    {Mouse, "mouse1", "Pet_Move_%d.png", 2, 40, 0, 0},
    {DiamondMouse, "mouse2", "Pet_Diamond_Move_%d.png", 602, 40, 0, 0},
    {Tnt, "tnt", "tnt.png", 0, 50, 115, 142},
    {Bone, "xuongnho", "bone.png", 7, 80, 79, 54},
    {Skull, "xuonglon", "skull.png", 20, 80, 74, 54},
};

// The red diamond has a second name in level files.
constexpr std::string_view kRedDiamondAlias = "kimcuong3";

}  // namespace

const KindInfo* kindInfo(int kind) {
  for (const KindInfo& info : kKinds)
    if (info.kind == kind) return &info;
  return nullptr;
}

int kindFromName(std::string_view name) {
  for (const KindInfo& info : kKinds)
    if (info.name == name) return info.kind;
  // The alias is tried only after no table name matched.
  return name == kRedDiamondAlias ? RedDiamond : NoKind;
}

bool isMouse(int kind) {
  return kind == Mouse || kind == DiamondMouse;
}

int luckyBagValue(int draw) {
  // `std::rand` gives non-negative draws, so the value lies in 1 to 800; a draw of 1600 gives 1.
  return 1 + draw % 800;
}

float luckyBagPullSpeed(int draw, float heightUnit) {
  // On a 1080-pixel screen the unit is 10.8, the spread is trunc(260.2) = 260, and the speed lies
  // in 64.8 to 323.8; the check avoids a modulo by zero or less.
  const int spread = static_cast<int>(std::trunc(24 * heightUnit + 1));
  return 6 * heightUnit + static_cast<float>(spread > 0 ? draw % spread : 0);
}

float effectiveValue(int kind, int baseValue, const Singleton& state) {
  // The three boosted groups of kinds do not overlap, so at most one boost applies; with polish a
  // diamond pays 600 + 300 = 900.
  if (state.diamondPolish && (kind == Diamond || kind == RedDiamond || kind == DiamondMouse))
    return static_cast<float>(baseValue + 300);
  // With the book a medium rock pays 3 × 11 = 33.
  if (state.rockBook && (kind == MediumRock || kind == LargeRock)) return static_cast<float>(3 * baseValue);
  // Drawn anew at every call, 400 to 800, so two reads of one bag may differ.
  if (state.luckyClover && kind == LuckyBag) return static_cast<float>(400 + std::rand() % 401);
  return static_cast<float>(baseValue);
}

float effectivePullSpeed(float basePullSpeed, float heightUnit, const Singleton& state) {
  // Lucky strength overrides the strength drink: a diamond at 60 units comes up at 80, and a huge
  // gold at 8 units at 60; the drink alone doubles 14 units to 28.
  if (state.luckyStrength) return basePullSpeed >= 60 * heightUnit ? 80 * heightUnit : 60 * heightUnit;
  return state.strengthDrink ? 2 * basePullSpeed : basePullSpeed;
}

}  // namespace pelvarin
