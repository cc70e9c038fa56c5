/*
 * Wraps one source slot of the engine for direct control. Each call first asks engine(), which
 * returns null once the engine's lifetime token has expired, so after the engine is gone calls
 * return their refusal values without touching OpenAL. Property calls go straight to the OpenAL
 * source and record the error state through check(). Buffer changes go through the engine so that
 * its record of attached buffers stays current. Muting saves the gain and sets the source to zero,
 * and setGain while muted only updates the saved value.
 */
#include "mirelo/audio/ios/SHSoundSource.h"

#include <AL/alc.h>

#include "ioskit/foundation/NotificationCenter.h"
#include "mirelo/audio/ios/SHNotifications.h"
#include "mirelo/audio/ios/SHSoundEngine.h"

namespace mirelo {

SHSoundSource::SHSoundSource(ALuint sourceId, int sourceIndex, SHSoundEngine* engine)
    : sourceId_(sourceId),
      sourceIndex_(sourceIndex),
      engine_(engine),
      engineLifetime_(engine ? engine->lifetime() : std::weak_ptr<const void>()) {
  if (!engine_) return;
  // The source's current gain becomes the gain to restore after an unmute.
  alGetSourcef(sourceId_, AL_GAIN, &preMuteGain_);
  check();
}

SHSoundSource::~SHSoundSource() {
  // Unlocking lets the group hand this source to ordinary effects again; nothing is done once the
  // engine is gone.
  if (SHSoundEngine* e = engine()) e->lockSource(sourceIndex_, false);
}

bool SHSoundSource::check() {
  // alGetError also clears the flag, so each check reports only errors raised since the previous
  // read.
  lastError_ = alGetError();
  return lastError_ == AL_NO_ERROR;
}

bool SHSoundSource::setSoundId(int soundId) {
  SHSoundEngine* e = engine();
  if (!e) return false;
  lastError_ = e->attachBuffer(sourceIndex_, soundId);
  if (lastError_ != AL_NO_ERROR) return false;
  soundId_ = soundId;
  return true;
}

float SHSoundSource::pitch() {
  if (!engine()) return 0.0f;
  float v = 0.0f;
  alGetSourcef(sourceId_, AL_PITCH, &v);
  check();
  return v;
}

void SHSoundSource::setPitch(float pitch) {
  if (!engine()) return;
  alSourcef(sourceId_, AL_PITCH, pitch);
  check();
}

float SHSoundSource::gain() {
  if (mute_ || !engine()) return preMuteGain_;
  float v = 0.0f;
  alGetSourcef(sourceId_, AL_GAIN, &v);
  check();
  return v;
}

void SHSoundSource::setGain(float gain) {
  if (mute_ || !engine()) {
    preMuteGain_ = gain;
    return;
  }
  alSourcef(sourceId_, AL_GAIN, gain);
  check();
}

float SHSoundSource::pan() {
  if (!engine()) return 0.0f;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  alGetSource3f(sourceId_, AL_POSITION, &x, &y, &z);
  check();
  return x;
}

void SHSoundSource::setPan(float pan) {
  if (!engine()) return;
  alSource3f(sourceId_, AL_POSITION, pan, 0.0f, 0.0f);
  check();
}

bool SHSoundSource::looping() {
  if (!engine()) return false;
  ALint v = 0;
  alGetSourcei(sourceId_, AL_LOOPING, &v);
  check();
  return v == AL_TRUE;
}

void SHSoundSource::setLooping(bool looping) {
  if (!engine()) return;
  alSourcei(sourceId_, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  check();
}

bool SHSoundSource::isPlaying() {
  if (!engine()) return false;
  ALint state = 0;
  alGetSourcei(sourceId_, AL_SOURCE_STATE, &state);
  check();
  return state == AL_PLAYING;
}

float SHSoundSource::durationInSeconds() const {
  const SHSoundEngine* e = engine();
  return e ? e->bufferDurationInSeconds(soundId_) : -1.0f;
}

bool SHSoundSource::play() {
  if (!enabled_ || !engine()) return false;
  // Stale errors are cleared so the check that follows reflects this start alone.
  alGetError();
  alSourcePlay(sourceId_);
  if (check()) return true;
  if (!alcGetCurrentContext()) ioskit::NotificationCenter::defaultCenter().post(kSHN_BadAlContext);
  return false;
}

bool SHSoundSource::stop() {
  if (!engine()) return false;
  alSourceStop(sourceId_);
  return check();
}

bool SHSoundSource::pause() {
  if (!engine()) return false;
  alSourcePause(sourceId_);
  return check();
}

bool SHSoundSource::rewind() {
  if (!engine()) return false;
  alSourceRewind(sourceId_);
  return check();
}

void SHSoundSource::setMute(bool mute) {
  if (mute == mute_) return;
  if (mute) {
    // gain() is read before mute_ is set, so the live gain is saved rather than the saved one.
    preMuteGain_ = gain();
    mute_ = true;
    if (!engine()) return;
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
