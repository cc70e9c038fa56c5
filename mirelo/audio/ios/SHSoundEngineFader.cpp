/*
 * Binds the generic modifier to the effect engine: each step sets the master gain, and the end
 * stops every sound.
 */
#include "mirelo/audio/ios/SHSoundEngineFader.h"

#include "mirelo/audio/ios/SHSoundEngine.h"

namespace mirelo {

void SHSoundEngineFader::setTargetProperty(float value) {
  target_->setMasterGain(value);
}
void SHSoundEngineFader::stopTarget() {
  target_->stopAllSounds();
}

}  // namespace mirelo
