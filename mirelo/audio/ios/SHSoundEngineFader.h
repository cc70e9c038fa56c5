#pragma once

#include "mirelo/audio/ios/SHPropertyModifier.h"

namespace mirelo {

class SHSoundEngine;

// Master gain of the effect engine; stops every sound at the end.
class SHSoundEngineFader : public SHPropertyModifier {
 public:
  SHSoundEngineFader(SHSoundEngine* target, int type, float start, float end)
      : SHPropertyModifier(type, start, end), target_(target) {}

 protected:
  void setTargetProperty(float value) override;
  void stopTarget() override;

 private:
  SHSoundEngine* target_;
};

}  // namespace mirelo
