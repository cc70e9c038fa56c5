/*
 * Each interpolated value becomes the source's volume, and completion pauses rather than stops it,
 * so resume can continue it.
 */
#include "mirelo/audio/ios/SHLongAudioSourceFader.h"

#include "mirelo/audio/ios/SHLongAudioSource.h"

namespace mirelo {

void SHLongAudioSourceFader::setTargetProperty(float value) {
  target_->setVolume(value);
}
void SHLongAudioSourceFader::stopTarget() {
  target_->pause();
}

}  // namespace mirelo
