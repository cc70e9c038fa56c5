#include "mirelo/audio/ios/SHPropertyModifier.h"

#include "mirelo/audio/ios/SHLongAudioSource.h"
#include "mirelo/audio/ios/SHSoundEngine.h"
#include "mirelo/audio/ios/SHSoundSource.h"

namespace mirelo {

void SHPropertyModifier::modify(float t) {
  if (t < 1.0f) {
    setTargetProperty(interpolator_.interpolate(t));
    return;
  }
  setTargetProperty(interpolator_.end);
  if (stopTargetWhenComplete) stopTarget();
}

void SHSoundSourceFader::setTargetProperty(float value) {
  target_->setGain(value);
}
void SHSoundSourceFader::stopTarget() {
  target_->stop();
}
void SHSoundSourcePanner::setTargetProperty(float value) {
  target_->setPan(value);
}
void SHSoundSourcePitchBender::setTargetProperty(float value) {
  target_->setPitch(value);
}
void SHSoundEngineFader::setTargetProperty(float value) {
  target_->setMasterGain(value);
}
void SHSoundEngineFader::stopTarget() {
  target_->stopAllSounds();
}
void SHLongAudioSourceFader::setTargetProperty(float value) {
  target_->setVolume(value);
}
void SHLongAudioSourceFader::stopTarget() {
  target_->pause();
}

}  // namespace mirelo
