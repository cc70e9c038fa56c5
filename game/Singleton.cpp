#include "game/Singleton.h"

namespace pelvarin {

Singleton& Singleton::getInstance() {
  static Singleton instance;
  return instance;
}

void Singleton::resetRun() {
  level = 1;
  money = 0;
  dynamiteCount = 0;
}

void Singleton::clearBoosts() {
  luckyClover = 0;
  diamondPolish = 0;
  rockBook = 0;
  strengthDrink = 0;
  luckyStrength = 0;
}

int goalForLevel(int level) {
  if (level < 2 || level > 200) return 650;
  // Summed upwards rather than by recursion: the largest goal (level 200) still fits in 32 bits.
  int goal = 650;
  for (int n = 2; n <= level; ++n) goal += 270 * n + 5;
  return goal;
}

}  // namespace pelvarin
