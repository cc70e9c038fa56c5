/*
 * Binds the generic modifier to a sound source: each step sets its gain, and the end stops the
 * source.
 */
#include "mirelo/audio/ios/SHSoundSourceFader.h"

#include "mirelo/audio/ios/SHSoundSource.h"

namespace mirelo {

void SHSoundSourceFader::setTargetProperty(float value) {
  target_->setGain(value);
}
void SHSoundSourceFader::stopTarget() {
  target_->stop();
}

}  // namespace mirelo
