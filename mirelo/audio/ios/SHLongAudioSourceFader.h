#pragma once

#include "mirelo/audio/ios/SHPropertyModifier.h"

namespace mirelo {

class SHLongAudioSource;

// Volume of a long audio source; pauses it at the end.
class SHLongAudioSourceFader : public SHPropertyModifier {
 public:
  SHLongAudioSourceFader(SHLongAudioSource* target, int type, float start, float end)
      : SHPropertyModifier(type, start, end), target_(target) {}

 protected:
  void setTargetProperty(float value) override;
  void stopTarget() override;

 private:
  SHLongAudioSource* target_;
};

}  // namespace mirelo
