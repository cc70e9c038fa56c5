#pragma once

#include <AL/al.h>

#include <memory>

#include "mirelo/audio/ios/SHAudioInterruptProtocol.h"

namespace mirelo {

class SHSoundEngine;

// Direct control of one source of the effect engine. While the wrapper lives, its source is locked in
// its group so that ordinary effects do not take it. A wrapper that outlives its engine (the sound facade
// ended) no longer reaches it or its OpenAL source: every call then refuses.
class SHSoundSource : public SHAudioInterruptProtocol {
 public:
  SHSoundSource(ALuint sourceId, int sourceIndex, SHSoundEngine* engine);
  ~SHSoundSource() override;
  SHSoundSource(const SHSoundSource&) = delete;
  SHSoundSource& operator=(const SHSoundSource&) = delete;

  ALuint sourceId() const { return sourceId_; }
  int sourceIndex() const { return sourceIndex_; }
  int soundId() const { return soundId_; }
  // Attaches another ready buffer of the engine (stopping the source first when it plays).
  bool setSoundId(int soundId);

  float pitch();
  void setPitch(float pitch);
  // While muted, the gain to restore.
  float gain();
  void setGain(float gain);
  float pan();
  void setPan(float pan);
  bool looping();
  void setLooping(bool looping);
  bool isPlaying();
  float durationInSeconds() const;

  bool play();
  bool stop();
  bool pause();
  bool rewind();

  bool mute() const override { return mute_; }
  void setMute(bool mute) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;
  ALenum lastError() const { return lastError_; }

 private:
  bool check();
  // The engine while it lives, else null.
  SHSoundEngine* engine() const { return engineLifetime_.expired() ? nullptr : engine_; }

  ALuint sourceId_;
  int sourceIndex_;
  SHSoundEngine* engine_;
  std::weak_ptr<const void> engineLifetime_;
  int soundId_ = -1;
  bool mute_ = false;
  bool enabled_ = true;
  float preMuteGain_ = 1.0f;
  ALenum lastError_ = AL_NO_ERROR;
};

}  // namespace mirelo
