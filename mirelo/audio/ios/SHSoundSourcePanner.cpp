/*
 * Each step sets the source's pan; stopping at the end comes from the fader.
 */
#include "mirelo/audio/ios/SHSoundSourcePanner.h"

#include "mirelo/audio/ios/SHSoundSource.h"

namespace mirelo {

void SHSoundSourcePanner::setTargetProperty(float value) {
  target_->setPan(value);
}

}  // namespace mirelo
