#pragma once

#include "mirelo/audio/ios/SHPropertyModifier.h"

namespace mirelo {

class SHSoundSource;

// Gain of a sound source; stops it at the end.
class SHSoundSourceFader : public SHPropertyModifier {
 public:
  SHSoundSourceFader(SHSoundSource* target, int type, float start, float end)
      : SHPropertyModifier(type, start, end), target_(target) {}

 protected:
  void setTargetProperty(float value) override;
  void stopTarget() override;
  SHSoundSource* target_;
};

}  // namespace mirelo
