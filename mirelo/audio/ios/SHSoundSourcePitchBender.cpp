/*
 * Each step sets the source's pitch; stopping at the end comes from the fader.
 */
#include "mirelo/audio/ios/SHSoundSourcePitchBender.h"

#include "mirelo/audio/ios/SHSoundSource.h"

namespace mirelo {

void SHSoundSourcePitchBender::setTargetProperty(float value) {
  target_->setPitch(value);
}

}  // namespace mirelo
