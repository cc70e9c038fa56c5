#pragma once

#include <string>

#include "ioskit/audio/AudioSessionDelegate.h"

namespace ioskit {

enum class AudioSessionCategory {
  Ambient,        // mixes with other apps' audio, silenced by the ring/silent switch
  SoloAmbient,    // silences other apps' audio
  Playback,       // media playback
  PlayAndRecord,  // playback and recording
};

const char* audioSessionCategoryName(AudioSessionCategory category);

// The application's audio session: its category, whether it is active, and the interruptions that
// the system imposes (a call, an alarm). Nothing on this desktop interrupts on its own, so the
// system's side (other audio playing, the route, failing activations, interruptions) is driven
// through the simulate* calls, by tests or by a host that wants to.
class AudioSession {
 public:
  static AudioSession& shared();

  bool setCategory(AudioSessionCategory category);
  AudioSessionCategory category() const;
  bool setActive(bool active);
  bool isActive() const;
  bool isInterrupted() const;
  bool isOtherAudioPlaying() const;
  // The current output route; empty when there is none.
  std::string audioRoute() const;
  void setDelegate(AudioSessionDelegate* delegate);
  AudioSessionDelegate* delegate() const;

  // The system's side.
  void simulateOtherAudioPlaying(bool playing);
  void simulateAudioRoute(const std::string& route);
  // The next `count` activations fail (-1: all of them until set again).
  void simulateFailingActivations(int count);
  void simulateFailingCategory(bool failing);
  // Deactivates the session, pauses the players that were playing, and queues the players' and the
  // delegate's begin callbacks on the main loop.
  void simulateInterruptionBegin();
  // Queues the players' and the delegate's end callbacks on the main loop.
  void simulateInterruptionEnd();
  // Activation attempts so far, successful or not.
  int activationAttempts() const;
  // Back to the state of a fresh process (tests).
  void reset();

 private:
  AudioSession() = default;
  AudioSessionCategory category_ = AudioSessionCategory::SoloAmbient;
  bool active_ = false;
  bool interrupted_ = false;
  bool otherAudioPlaying_ = false;
  std::string route_ = "Speaker";
  AudioSessionDelegate* delegate_ = nullptr;
  int failingActivations_ = 0;
  bool failingCategory_ = false;
  int activationAttempts_ = 0;
};

}  // namespace ioskit
