#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ioskit/audio/AudioSession.h"
#include "mirelo/audio/ios/SHLongAudioSource.h"

namespace mirelo {

class SHSoundEngine;

// How the game's sound lives with other apps' audio.
enum AudioManagerMode {
  kAMM_FxOnly = 0,                     // effects only
  kAMM_FxPlusMusic = 1,                // effects and music
  kAMM_FxPlusMusicIfNoOtherAudio = 2,  // effects, and music unless another app plays (the default)
  kAMM_MediaPlayback = 3,
  kAMM_PlayAndRecord = 4,
};

enum AudioManagerState { kAMStateUninitialised = 0, kAMStateInitialising = 1, kAMStateInitialised = 2 };

enum AudioManagerResignBehavior { kAMRBDoNothing = 0, kAMRBStopPlay = 1, kAMRBStop = 2 };

// Owns the platform side of sound: the session category chosen by the mode, the effect engine, the
// background music, and recovery from session interruptions.
class SHAudioManager : public ioskit::AudioSessionDelegate, public SHLongAudioSourceDelegate {
 public:
  static constexpr int kRetryCount = 10;
  static constexpr double kRetryInterval = 0.5;

  static SHAudioManager* sharedManager();
  // The instance if it exists, without creating it.
  static SHAudioManager* existingManager();
  // Creates the instance directly; a second one is a programming error and ends the process.
  static SHAudioManager* create(int mode);
  static void configure(int mode);
  // Creates the instance on a thread of its own when nothing has started it yet.
  static void initAsynchronously(int mode);
  // Waits for an asynchronous creation to finish.
  static void waitForAsynchronousInit();
  static int sharedManagerState();
  static void end();

  ~SHAudioManager() override;

  void setMode(int mode);
  int mode() const { return mode_; }
  ioskit::AudioSessionCategory audioSessionCategory() const { return audioSessionCategory_; }
  bool audioSessionSetCategory(ioskit::AudioSessionCategory category);
  bool audioSessionSetActive(bool active);
  bool isOtherAudioPlaying() const;
  bool isDeviceMuted() const;

  SHSoundEngine* soundEngine() const { return soundEngine_.get(); }
  SHLongAudioSource* backgroundMusic() const { return backgroundMusic_; }
  SHLongAudioSource* audioSourceForChannel(int channel) const;
  SHLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);
  bool willPlayBackgroundMusic() const { return willPlayBackgroundMusic_; }
  bool mute() const { return mute_; }
  void setMute(bool mute);
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool interrupted() const { return interrupted_; }
  bool audioSessionActive() const { return audioSessionActive_; }
  bool resigned() const { return resigned_; }

  void preloadBackgroundMusic(const std::string& filePath);
  void playBackgroundMusic(const std::string& filePath, bool loop);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  void rewindBackgroundMusic();
  bool isBackgroundMusicPlaying() const;
  void setBackgroundMusicCompletionListener(std::function<void()> listener);

  void setResignBehavior(int behavior, bool autoHandle);
  void applicationWillResignActive();
  void applicationDidBecomeActive();
  void applicationWillTerminate();

  // Session interruption: begin silences everything; end reactivates the session (retrying on the
  // main loop) and restores the effects' OpenAL context.
  void audioSessionInterrupted();
  void audioSessionResumed();
  void beginInterruption() override { audioSessionInterrupted(); }
  void endInterruption() override { audioSessionResumed(); }
  void badAlContextHandler();

  void shAudioSourceDidFinishPlaying(SHLongAudioSource* source) override;
  bool shAudioSourceMayResumeAfterInterruption(SHLongAudioSource* source) override;

 private:
  explicit SHAudioManager(int mode);
  void tryReactivation(int retriesLeft);
  static void scheduleRetry(double due, unsigned generation, int retriesLeft);
  void restoreContext();

  std::unique_ptr<SHSoundEngine> soundEngine_;
  std::unique_ptr<SHLongAudioSource> channels_[2];
  SHLongAudioSource* backgroundMusic_ = nullptr;
  ioskit::AudioSessionCategory audioSessionCategory_ = ioskit::AudioSessionCategory::SoloAmbient;
  int mode_ = kAMM_FxPlusMusicIfNoOtherAudio;
  std::function<void()> completionListener_;
  bool willPlayBackgroundMusic_ = false;
  bool mute_ = false;
  bool resigned_ = false;
  bool interrupted_ = false;
  bool audioSessionActive_ = false;
  bool enabled_ = true;
  bool isObservingAppEvents_ = false;
  int resignBehavior_ = kAMRBDoNothing;
  bool reactivating_ = false;
  unsigned generation_ = 0;
};

}  // namespace mirelo
