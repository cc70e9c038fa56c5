#include "game/ItemKind.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

#include "game/Singleton.h"

namespace pelvarin {

namespace {

constexpr KindInfo kKinds[] = {
    {SmallGold, "gold-small.png", 50, 20, 49, 44},
    {MediumGold, "gold-medium.png", 100, 14, 87, 80},
    {LargeGold, "gold-large.png", 250, 12, 171, 158},
    {HugeGold, "gold-huge.png", 500, 8, 239, 220},
    {MediumRock, "rock-medium.png", 11, 10, 91, 72},
    {LargeRock, "rock-large.png", 20, 6, 136, 112},
    {LuckyBag, "lucky-bag.png", 0, 0, 78, 110},  // value and speed drawn per bag
    {Diamond, "diamond.png", 600, 60, 49, 44},
    {RedDiamond, "red-diamond.png", 900, 60, 52, 46},
    {Mouse, "Pet_Move_%d.png", 2, 40, 0, 0},
    {DiamondMouse, "Pet_Diamond_Move_%d.png", 602, 40, 0, 0},
    {Tnt, "tnt.png", 0, 50, 115, 142},
    {Bone, "bone.png", 7, 80, 79, 54},
    {Skull, "skull.png", 20, 80, 74, 54},
};

constexpr struct {
  std::string_view name;
  ItemKind kind;
} kNames[] = {
    {"vangnho", SmallGold},
    {"vangvua", MediumGold},
    {"vanglon", LargeGold},
    {"vangsieulon", HugeGold},
    {"danho", MediumRock},
    {"dalon", LargeRock},
    {"tuimayman", LuckyBag},
    {"kimcuong", Diamond},
    {"kimcuong2", RedDiamond},
    {"kimcuong3", RedDiamond},
    {"mouse1", Mouse},
    {"mouse2", DiamondMouse},
    {"tnt", Tnt},
    {"xuongnho", Bone},
    {"xuonglon", Skull},
};

}  // namespace

const KindInfo* kindInfo(int kind) {
  for (const KindInfo& info : kKinds)
    if (info.kind == kind) return &info;
  return nullptr;
}

int kindFromName(std::string_view name) {
  for (const auto& entry : kNames)
    if (entry.name == name) return entry.kind;
  return NoKind;
}

bool isMouse(int kind) {
  return kind == Mouse || kind == DiamondMouse;
}

int luckyBagValue(int draw) {
  return 1 + draw % 800;
}

float luckyBagPullSpeed(int draw, float heightUnit) {
  const int spread = static_cast<int>(std::trunc(24 * heightUnit + 1));
  return 6 * heightUnit + static_cast<float>(spread > 0 ? draw % spread : 0);
}

float effectiveValue(int kind, int baseValue, const Singleton& state) {
  if (state.diamondPolish && (kind == Diamond || kind == RedDiamond || kind == DiamondMouse))
    return static_cast<float>(baseValue + 300);
  if (state.rockBook && (kind == MediumRock || kind == LargeRock)) return static_cast<float>(3 * baseValue);
  if (state.luckyClover && kind == LuckyBag) return static_cast<float>(400 + std::rand() % 401);
  return static_cast<float>(baseValue);
}

float effectivePullSpeed(float basePullSpeed, float heightUnit, const Singleton& state) {
  if (state.luckyStrength) return basePullSpeed >= 60 * heightUnit ? 80 * heightUnit : 60 * heightUnit;
  return state.strengthDrink ? 2 * basePullSpeed : basePullSpeed;
}

}  // namespace pelvarin
