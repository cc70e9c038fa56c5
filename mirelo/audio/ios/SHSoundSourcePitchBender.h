#pragma once

#include "mirelo/audio/ios/SHSoundSourceFader.h"

namespace mirelo {

// Pitch of a sound source; stops it at the end.
class SHSoundSourcePitchBender : public SHSoundSourceFader {
 public:
  using SHSoundSourceFader::SHSoundSourceFader;

 protected:
  void setTargetProperty(float value) override;
};

}  // namespace mirelo
