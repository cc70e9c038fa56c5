#pragma once

#include <cstdint>

namespace pelvarin {

// The state of one run that every screen reads and writes: money, level, sticks of dynamite and the
// one-level boosts. One instance for the life of the process; nothing of it is saved between launches.
class Singleton {
 public:
  static Singleton& getInstance();

  int32_t money = 0;
  int32_t level = 0;
  int32_t dynamiteCount = 0;
  int32_t strengthDrink = 0;  // shop: pull speeds doubled
  int32_t luckyStrength = 0;  // lucky bag: fixed fast pull speeds for the rest of the level
  int32_t luckyClover = 0;    // shop: lucky bags worth 400 to 800
  int32_t rockBook = 0;       // shop: rocks worth three times as much
  int32_t diamondPolish = 0;  // shop: diamonds worth 300 more

  // A run starts over at level 1 with no money and no dynamite (Play, game over, Quit).
  void resetRun();
  // Every boost lasts one level: cleared when a level ends and, for the shop's own, when the shop opens.
  void clearBoosts();

  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

 private:
  Singleton() = default;
};

// The money a level asks for: 650 for level 1, then growing by 270 x level + 5 up to level 200;
// every other level (0, negative, above 200) asks 650 again.
int goalForLevel(int level);

}  // namespace pelvarin
