/*
 * Holds the process-wide audio session as plain fields on one instance, with simulate calls
 * standing in for the system's side. Interruptions pause the playing players through
 * AudioPlayer::interruptAll, which posts their callbacks, and then post the delegate's callback to
 * the main loop. reset returns every field to its starting value.
 */
#include "ioskit/audio/AudioSession.h"

#include "ioskit/RunLoop.h"
#include "ioskit/audio/AudioPlayer.h"

namespace ioskit {

const char* audioSessionCategoryName(AudioSessionCategory category) {
  switch (category) {
    case AudioSessionCategory::Ambient:
      return "ambient";
    case AudioSessionCategory::SoloAmbient:
      return "solo ambient";
    case AudioSessionCategory::Playback:
      return "playback";
    case AudioSessionCategory::PlayAndRecord:
      return "play and record";
  }
  return "unknown";
}

AudioSession& AudioSession::shared() {
  // Never deleted, so the session stays usable while other statics are destroyed at exit.
  static AudioSession* session = new AudioSession;
  return *session;
}

bool AudioSession::setCategory(AudioSessionCategory category) {
  // A failing category call leaves the previous category in place.
  if (failingCategory_) return false;
  category_ = category;
  return true;
}

AudioSessionCategory AudioSession::category() const {
  return category_;
}

bool AudioSession::setActive(bool active) {
  if (active) {
    ++activationAttempts_;
    // -1 fails every activation without counting down; 2 fails the next two and lets the third
    // succeed. Deactivation never fails and is not counted as an attempt.
    if (failingActivations_ != 0) {
      if (failingActivations_ > 0) --failingActivations_;
      return false;
    }
  }
  active_ = active;
  return true;
}

bool AudioSession::isActive() const {
  return active_;
}
bool AudioSession::isInterrupted() const {
  return interrupted_;
}
bool AudioSession::isOtherAudioPlaying() const {
  return otherAudioPlaying_;
}
std::string AudioSession::audioRoute() const {
  return route_;
}
void AudioSession::setDelegate(AudioSessionDelegate* delegate) {
  delegate_ = delegate;
}
AudioSessionDelegate* AudioSession::delegate() const {
  return delegate_;
}
void AudioSession::simulateOtherAudioPlaying(bool playing) {
  otherAudioPlaying_ = playing;
}
void AudioSession::simulateAudioRoute(const std::string& route) {
  route_ = route;
}
void AudioSession::simulateFailingActivations(int count) {
  failingActivations_ = count;
}
void AudioSession::simulateFailingCategory(bool failing) {
  failingCategory_ = failing;
}
int AudioSession::activationAttempts() const {
  return activationAttempts_;
}

void AudioSession::simulateInterruptionBegin() {
  // A second begin is ignored. The players' callbacks are posted before the delegate's.
  if (interrupted_) return;
  interrupted_ = true;
  active_ = false;
  AudioPlayer::interruptAll(true);
  // The delegate is looked up when the callback runs, so one that went away in between is not called.
  RunLoop::main().post([] {
    if (AudioSessionDelegate* d = AudioSession::shared().delegate()) d->beginInterruption();
  });
}

void AudioSession::simulateInterruptionEnd() {
  if (!interrupted_) return;
  // active_ stays false, so the session needs setActive(true) once the interruption ends.
  interrupted_ = false;
  AudioPlayer::interruptAll(false);
  RunLoop::main().post([] {
    if (AudioSessionDelegate* d = AudioSession::shared().delegate()) d->endInterruption();
  });
}

// Mirrors the member initialisers: a new field needs its line here too.
void AudioSession::reset() {
  category_ = AudioSessionCategory::SoloAmbient;
  active_ = false;
  interrupted_ = false;
  otherAudioPlaying_ = false;
  route_ = "Speaker";
  delegate_ = nullptr;
  failingActivations_ = 0;
  failingCategory_ = false;
  activationAttempts_ = 0;
}

}  // namespace ioskit
