#pragma once

#include "mirelo/audio/ios/SHSoundSourceFader.h"

namespace mirelo {

// Pan of a sound source; stops it at the end.
class SHSoundSourcePanner : public SHSoundSourceFader {
 public:
  using SHSoundSourceFader::SHSoundSourceFader;

 protected:
  void setTargetProperty(float value) override;
};

}  // namespace mirelo
