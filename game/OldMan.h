#pragma once

#include "mirelo/scene/Sprite.h"

namespace pelvarin {

// The miner on the ledge: acts out what the claw does with frame animations from the game's sheets.
// Every animation first ends a running pull.
class OldMan : public mirelo::Sprite {
 public:
  OldMan() = default;
  ~OldMan() override;
  static OldMan* create();
  bool init() override;

  // The claw is shot: a short dig, then the resting frame half a second later.
  void startDigging();
  // Something is being reeled in: pulls until stopped.
  void startPulling();
  void stopPulling();
  // Dynamite is thrown: stays on the last throw frame until the claw is back.
  void startThrowing();
  // A lucky bag gave strength: flexes, then rests after a second.
  void eatStrength();

 private:
  void showRestingFrame();
  void restAfter(float seconds);
};

}  // namespace pelvarin
