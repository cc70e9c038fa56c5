#include "mirelo/audio/ios/SHSoundSource.h"

#include <AL/alc.h>

#include "ioskit/foundation/NotificationCenter.h"
#include "mirelo/audio/ios/SHNotifications.h"
#include "mirelo/audio/ios/SHSoundEngine.h"

namespace mirelo {

SHSoundSource::SHSoundSource(ALuint sourceId, int sourceIndex, SHSoundEngine* engine)
    : sourceId_(sourceId), sourceIndex_(sourceIndex), engine_(engine) {
  alGetSourcef(sourceId_, AL_GAIN, &preMuteGain_);
  check();
}

SHSoundSource::~SHSoundSource() {
  if (engine_) engine_->lockSource(sourceIndex_, false);
}

bool SHSoundSource::check() {
  lastError_ = alGetError();
  return lastError_ == AL_NO_ERROR;
}

bool SHSoundSource::setSoundId(int soundId) {
  ALuint buffer = engine_->bufferName(soundId);
  if (buffer == 0) return false;
  ALint state = 0;
  alGetSourcei(sourceId_, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(sourceId_);
  alSourcei(sourceId_, AL_BUFFER, static_cast<ALint>(buffer));
  if (!check()) return false;
  soundId_ = soundId;
  engine_->recordAttachedBuffer(sourceIndex_, buffer);
  return true;
}

float SHSoundSource::pitch() {
  float v = 0.0f;
  alGetSourcef(sourceId_, AL_PITCH, &v);
  check();
  return v;
}

void SHSoundSource::setPitch(float pitch) {
  alSourcef(sourceId_, AL_PITCH, pitch);
  check();
}

float SHSoundSource::gain() {
  if (mute_) return preMuteGain_;
  float v = 0.0f;
  alGetSourcef(sourceId_, AL_GAIN, &v);
  check();
  return v;
}

void SHSoundSource::setGain(float gain) {
  if (mute_) {
    preMuteGain_ = gain;
    return;
  }
  alSourcef(sourceId_, AL_GAIN, gain);
  check();
}

float SHSoundSource::pan() {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  alGetSource3f(sourceId_, AL_POSITION, &x, &y, &z);
  check();
  return x;
}

void SHSoundSource::setPan(float pan) {
  alSource3f(sourceId_, AL_POSITION, pan, 0.0f, 0.0f);
  check();
}

bool SHSoundSource::looping() {
  ALint v = 0;
  alGetSourcei(sourceId_, AL_LOOPING, &v);
  check();
  return v == AL_TRUE;
}

void SHSoundSource::setLooping(bool looping) {
  alSourcei(sourceId_, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  check();
}

bool SHSoundSource::isPlaying() {
  ALint state = 0;
  alGetSourcei(sourceId_, AL_SOURCE_STATE, &state);
  check();
  return state == AL_PLAYING;
}

float SHSoundSource::durationInSeconds() const {
  return engine_->bufferDurationInSeconds(soundId_);
}

bool SHSoundSource::play() {
  if (!enabled_) return false;
  alGetError();
  alSourcePlay(sourceId_);
  if (check()) return true;
  if (!alcGetCurrentContext()) ioskit::NotificationCenter::defaultCenter().post(kSHN_BadAlContext);
  return false;
}

bool SHSoundSource::stop() {
  alSourceStop(sourceId_);
  return check();
}

bool SHSoundSource::pause() {
  alSourcePause(sourceId_);
  return check();
}

bool SHSoundSource::rewind() {
  alSourceRewind(sourceId_);
  return check();
}

void SHSoundSource::setMute(bool mute) {
  if (mute == mute_) return;
  if (mute) {
    preMuteGain_ = gain();
    mute_ = true;
    alSourcef(sourceId_, AL_GAIN, 0.0f);
    check();
  } else {
    mute_ = false;
    setGain(preMuteGain_);
  }
}

void SHSoundSource::setEnabled(bool enabled) {
  if (!enabled) stop();
  enabled_ = enabled;
}

}  // namespace mirelo
