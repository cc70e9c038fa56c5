/*
 * Keeps one process-wide audio manager behind a mutex, made lazily by sharedManager, directly by
 * create, or on a background thread by initAsynchronously, and destroyed by end. The manager picks
 * the session category from its mode and owns the effect engine and two long sources, channel 0
 * being the background music. Music only starts while willPlayBackgroundMusic_ is set and mute_ is
 * clear. An interruption deactivates the session and drops the OpenAL context; its end retries
 * reactivation on the main run loop, and a generation number stops stale retry chains.
 */
#include "mirelo/audio/ios/SHAudioManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "ioskit/Application.h"
#include "ioskit/Clock.h"
#include "ioskit/Log.h"
#include "ioskit/RunLoop.h"
#include "ioskit/foundation/NotificationCenter.h"
#include "mirelo/audio/ios/SHNotifications.h"
#include "mirelo/audio/ios/SHSoundEngine.h"

namespace mirelo {

namespace {

// Guards gManager, gState and the configured mode; the manager methods below read and write them
// only while holding it.
std::mutex gManagerMutex;
SHAudioManager* gManager = nullptr;
// Goes to Initialising in initAsynchronously, to Initialised when an instance is built, and back
// to Uninitialised in end.
int gState = kAMStateUninitialised;
// Read only while gConfigured is set; configure and initAsynchronously set both, and end resets
// both.
int gConfiguredMode = kAMM_FxPlusMusicIfNoOtherAudio;
bool gConfigured = false;
// Joined before being reassigned and before teardown, since assigning to or destroying a joinable
// std::thread terminates the process.
std::thread gInitialiser;
// Tags retry chains so that a chain of a cancelled reactivation or of an ended manager stops.
unsigned gGenerations = 0;

}  // namespace

// The constructor runs under the lock, so two racing callers build only one instance.
SHAudioManager* SHAudioManager::sharedManager() {
  bool created = false;
  SHAudioManager* manager;
  {
    std::lock_guard<std::mutex> lock(gManagerMutex);
    if (!gManager) {
      // With mode 3 passed to configure first, the instance uses mode 3; without configuration it
      // uses the default mode 2.
      int mode = gConfigured ? gConfiguredMode : kAMM_FxPlusMusicIfNoOtherAudio;
      gManager = new SHAudioManager(mode);
      gState = kAMStateInitialised;
      created = true;
    }
    manager = gManager;
  }
  // Posted after the lock is released, so an observer that calls sharedManager or existingManager
  // does not block on the non-recursive mutex.
  if (created) ioskit::NotificationCenter::defaultCenter().post(kSHN_AudioManagerInitialised);
  return manager;
}

SHAudioManager* SHAudioManager::existingManager() {
  std::lock_guard<std::mutex> lock(gManagerMutex);
  return gManager;
}

// Unlike sharedManager, this posts no initialised notification.
SHAudioManager* SHAudioManager::create(int mode) {
  std::lock_guard<std::mutex> lock(gManagerMutex);
  if (gManager) {
    std::fprintf(stderr, "Attempted to allocate a second instance of a singleton.\n");
    std::abort();
  }
  gManager = new SHAudioManager(mode);
  gState = kAMStateInitialised;
  return gManager;
}

void SHAudioManager::configure(int mode) {
  std::lock_guard<std::mutex> lock(gManagerMutex);
  gConfiguredMode = mode;
  gConfigured = true;
}

void SHAudioManager::initAsynchronously(int mode) {
  {
    std::lock_guard<std::mutex> lock(gManagerMutex);
    // A second call, or a call after the instance exists, does nothing, because the state is no
    // longer Uninitialised.
    if (gState != kAMStateUninitialised) return;
    gState = kAMStateInitialising;
    gConfiguredMode = mode;
    gConfigured = true;
  }
  // Joins any earlier initialiser so the assignment below never replaces a joinable thread.
  waitForAsynchronousInit();
  // The thread's sharedManager call uses the mode stored above, sets the state to Initialised and
  // posts the notification from that thread.
  gInitialiser = std::thread([] { sharedManager(); });
}

void SHAudioManager::waitForAsynchronousInit() {
  if (gInitialiser.joinable()) gInitialiser.join();
}

int SHAudioManager::sharedManagerState() {
  std::lock_guard<std::mutex> lock(gManagerMutex);
  return gState;
}

void SHAudioManager::end() {
  // Waiting first keeps the initialiser thread from creating a manager after the globals below are
  // reset.
  waitForAsynchronousInit();
  SHAudioManager* manager;
  {
    std::lock_guard<std::mutex> lock(gManagerMutex);
    manager = gManager;
    gManager = nullptr;
    gState = kAMStateUninitialised;
    gConfigured = false;
    gConfiguredMode = kAMM_FxPlusMusicIfNoOtherAudio;
  }
  // gManager is already null here, so retry closures that run later find no manager through
  // existingManager and stop.
  delete manager;
}

SHAudioManager::SHAudioManager(int mode) {
  // A fresh generation makes retry closures left over from an earlier manager fail their
  // generation check.
  generation_ = ++gGenerations;
  ioskit::AudioSession::shared().setDelegate(this);
  mode_ = mode;
  setMode(mode);
  soundEngine_ = std::make_unique<SHSoundEngine>();
  channels_[0] = std::make_unique<SHLongAudioSource>();
  channels_[0]->setBackgroundMusic(true);
  channels_[1] = std::make_unique<SHLongAudioSource>();
  backgroundMusic_ = channels_[0].get();
  backgroundMusic_->setDelegate(this);
  // The capture of this is safe only as long as the destructor's removeObserver(this) runs before
  // the object goes away.
  ioskit::NotificationCenter::defaultCenter().addObserver(
      this, kSHN_BadAlContext, nullptr, [this](const ioskit::Notification&) { badAlContextHandler(); });
}

// Music stops before the engine goes. Observers are removed before the session is deactivated. The
// session delegate is cleared only if it still points here, so a newer delegate is left alone.
SHAudioManager::~SHAudioManager() {
  if (backgroundMusic_) backgroundMusic_->stop();
  soundEngine_.reset();
  ioskit::NotificationCenter::defaultCenter().removeObserver(this);
  ioskit::AudioSession& session = ioskit::AudioSession::shared();
  if (session.delegate() == this) session.setDelegate(nullptr);
  audioSessionSetActive(false);
  channels_[0].reset();
  channels_[1].reset();
}

void SHAudioManager::setMode(int mode) {
  mode_ = mode;
  using ioskit::AudioSessionCategory;
  switch (mode) {
    case kAMM_FxOnly:
      audioSessionCategory_ = AudioSessionCategory::Ambient;
      willPlayBackgroundMusic_ = false;
      break;
    case kAMM_FxPlusMusic:
      audioSessionCategory_ = AudioSessionCategory::SoloAmbient;
      willPlayBackgroundMusic_ = true;
      break;
    case kAMM_MediaPlayback:
      audioSessionCategory_ = AudioSessionCategory::Playback;
      willPlayBackgroundMusic_ = true;
      break;
    case kAMM_PlayAndRecord:
      audioSessionCategory_ = AudioSessionCategory::PlayAndRecord;
      willPlayBackgroundMusic_ = true;
      break;
    // Mode 2 and any unknown mode: decided when called, so with another app playing the session
    // becomes Ambient and music is off. applicationDidBecomeActive calls this again to re-check.
    default:
      if (isOtherAudioPlaying()) {
        audioSessionCategory_ = AudioSessionCategory::Ambient;
        willPlayBackgroundMusic_ = false;
      } else {
        audioSessionCategory_ = AudioSessionCategory::SoloAmbient;
        willPlayBackgroundMusic_ = true;
      }
      break;
  }
  audioSessionSetCategory(audioSessionCategory_);
}

bool SHAudioManager::audioSessionSetCategory(ioskit::AudioSessionCategory category) {
  return ioskit::AudioSession::shared().setCategory(category);
}

bool SHAudioManager::audioSessionSetActive(bool active) {
  if (!ioskit::AudioSession::shared().setActive(active)) return false;
  // Only a successful change updates the flag, so it reflects the last state the session accepted.
  audioSessionActive_ = active;
  return true;
}

bool SHAudioManager::isOtherAudioPlaying() const {
  return ioskit::AudioSession::shared().isOtherAudioPlaying();
}

bool SHAudioManager::isDeviceMuted() const {
  // An empty audio route counts as muted.
  return ioskit::AudioSession::shared().audioRoute().empty();
}

SHLongAudioSource* SHAudioManager::audioSourceForChannel(int channel) const {
  // Channels other than 0 and 1 give null.
  return channel == 0 || channel == 1 ? channels_[channel].get() : nullptr;
}

SHLongAudioSource* SHAudioManager::audioSourceLoad(const std::string& filePath, int channel) {
  SHLongAudioSource* source = audioSourceForChannel(channel);
  if (source) source->load(filePath);
  return source;
}

void SHAudioManager::setMute(bool mute) {
  // An unchanged value returns early; otherwise the engine and both channels follow.
  if (mute == mute_) return;
  mute_ = mute;
  soundEngine_->setMute(mute);
  for (auto& c : channels_) c->setMute(mute);
}

void SHAudioManager::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  soundEngine_->setEnabled(enabled);
  for (auto& c : channels_) c->setEnabled(enabled);
}

void SHAudioManager::preloadBackgroundMusic(const std::string& filePath) {
  backgroundMusic_->load(filePath);
}

void SHAudioManager::playBackgroundMusic(const std::string& filePath, bool loop) {
  backgroundMusic_->load(filePath);
  backgroundMusic_->setNumberOfLoops(loop ? -1 : 0);
  // When a gate is closed the file stays loaded but silent, because load never starts playback.
  if (willPlayBackgroundMusic_ && !mute_) backgroundMusic_->play();
}

void SHAudioManager::stopBackgroundMusic() {
  backgroundMusic_->stop();
}

void SHAudioManager::pauseBackgroundMusic() {
  backgroundMusic_->pause();
}

void SHAudioManager::resumeBackgroundMusic() {
  // Only a paused source is resumed, and only under the same gates as play.
  if (willPlayBackgroundMusic_ && !mute_ && backgroundMusic_->paused()) backgroundMusic_->resume();
}

void SHAudioManager::rewindBackgroundMusic() {
  // Rewinding restarts the music, so it passes the same gates as playing it.
  if (willPlayBackgroundMusic_ && !mute_)
    backgroundMusic_->rewind();
  else
    backgroundMusic_->stopAtStart();
}

bool SHAudioManager::isBackgroundMusicPlaying() const {
  return backgroundMusic_->isPlaying();
}

void SHAudioManager::setBackgroundMusicCompletionListener(std::function<void()> listener) {
  completionListener_ = std::move(listener);
}

void SHAudioManager::shAudioSourceDidFinishPlaying(SHLongAudioSource*) {
  if (completionListener_) completionListener_();
}

bool SHAudioManager::shAudioSourceMayResumeAfterInterruption(SHLongAudioSource* source) {
  // Sources that are not background music may always resume; the music only while it would be
  // allowed to play.
  return !source->backgroundMusic() || (willPlayBackgroundMusic_ && !mute_);
}

void SHAudioManager::setResignBehavior(int behavior, bool autoHandle) {
  // Observers are added once; later calls only change the behaviour, and autoHandle false does not
  // remove existing observers.
  if (autoHandle && !isObservingAppEvents_) {
    // The application tells every listener of these through the default centre; the destructor stops
    // listening along with the rest.
    ioskit::NotificationCenter& center = ioskit::NotificationCenter::defaultCenter();
    center.addObserver(this, ioskit::Application::kWillResignActiveNotification, nullptr,
                       [this](const ioskit::Notification&) { applicationWillResignActive(); });
    center.addObserver(this, ioskit::Application::kDidBecomeActiveNotification, nullptr,
                       [this](const ioskit::Notification&) { applicationDidBecomeActive(); });
    center.addObserver(this, ioskit::Application::kWillTerminateNotification, nullptr,
                       [this](const ioskit::Notification&) { applicationWillTerminate(); });
    isObservingAppEvents_ = true;
  }
  resignBehavior_ = behavior;
}

void SHAudioManager::applicationWillResignActive() {
  if (!isObservingAppEvents_) return;
  resigned_ = true;
  // Ambient while inactive; applicationDidBecomeActive restores the mode's category through
  // setMode.
  audioSessionSetCategory(ioskit::AudioSessionCategory::Ambient);
  for (auto& c : channels_) {
    if (resignBehavior_ == kAMRBStop) {
      c->stop();
    } else if (resignBehavior_ == kAMRBStopPlay) {
      // Stopping clears the playing state, so the state and position are saved before stop.
      c->systemPaused = c->isPlaying();
      c->systemPauseLocation = c->audioSourcePlayer() ? c->audioSourcePlayer()->currentTime() : 0.0;
      c->stop();
    }
  }
}

void SHAudioManager::applicationDidBecomeActive() {
  if (!isObservingAppEvents_ || !resigned_) return;
  resigned_ = false;
  // Re-applies the category the mode chose, replacing the Ambient set on resignation.
  setMode(mode_);
  // Under other behaviours, or with music not allowed, systemPaused flags stay set until the next
  // play clears them.
  if (resignBehavior_ != kAMRBStopPlay || !willPlayBackgroundMusic_) return;
  for (auto& c : channels_) {
    if (!c->systemPaused) continue;
    // The source was stopped on resignation, so it is restarted where it was rather than resumed.
    if (c->audioSourcePlayer()) c->audioSourcePlayer()->setCurrentTime(c->systemPauseLocation);
    // play does nothing on a disabled source, but the flag is cleared either way.
    c->play();
    c->systemPaused = false;
  }
}

void SHAudioManager::applicationWillTerminate() {
  if (isObservingAppEvents_) stopBackgroundMusic();
}

void SHAudioManager::audioSessionInterrupted() {
  // A new interruption cancels a reactivation still being retried.
  if (reactivating_) {
    reactivating_ = false;
    // Bumping the generation makes the pending retry closure fail its check and stop.
    generation_ = ++gGenerations;
  }
  // Repeated begins are ignored, so the session is deactivated and the context released only once
  // per interruption.
  if (interrupted_) return;
  interrupted_ = true;
  audioSessionSetActive(false);
  if (alcGetCurrentContext()) {
    alcMakeContextCurrent(nullptr);
    // Clears any error left by the context change.
    alGetError();
  }
}

void SHAudioManager::audioSessionResumed() {
  // An end while not interrupted, or while a retry chain is running, is ignored.
  if (!interrupted_ || reactivating_) return;
  tryReactivation(kRetryCount);
}

// With kRetryCount 10 and kRetryInterval 0.5, a lasting failure makes 11 attempts:
// tryReactivation(10) down to tryReactivation(0), each at least half a second after the one
// before. That gives up after roughly five seconds.
void SHAudioManager::tryReactivation(int retriesLeft) {
  if (audioSessionSetActive(true)) {
    reactivating_ = false;
    interrupted_ = false;
    restoreContext();
    return;
  }
  if (retriesLeft <= 0) {
    // Effects get their context back, but the session stays reported as interrupted: a later end of
    // interruption or a failed play tries again.
    reactivating_ = false;
    ioskit::log("audio: the audio session could not be reactivated after an interruption");
    restoreContext();
    return;
  }
  // Retry later from the main loop instead of sleeping on it.
  reactivating_ = true;
  // The current generation travels with the closure; a new interruption or a new manager changes
  // it.
  scheduleRetry(ioskit::Clock::now() + kRetryInterval, generation_, retriesLeft - 1);
}

// The run loop has no timers: the retry looks at the platform clock on each pass until it is due.
void SHAudioManager::scheduleRetry(double due, unsigned generation, int retriesLeft) {
  // Re-posts itself on every loop pass until due, then retries if the same manager is still
  // reactivating.
  ioskit::RunLoop::main().post([due, generation, retriesLeft] {
    SHAudioManager* m = existingManager();
    if (!m || m->generation_ != generation || !m->reactivating_) return;
    if (ioskit::Clock::now() < due)
      scheduleRetry(due, generation, retriesLeft);
    else
      m->tryReactivation(retriesLeft);
  });
}

void SHAudioManager::restoreContext() {
  // Nothing happens when a context is already current or the engine has no context to restore.
  if (!alcGetCurrentContext() && soundEngine_ && soundEngine_->openALContext()) {
    alcMakeContextCurrent(soundEngine_->openALContext());
    alGetError();
  }
}

void SHAudioManager::badAlContextHandler() {
  // A bad-context report during an interruption, with no context current, is treated as the end of
  // the interruption; audioSessionResumed still ignores it while a retry chain runs.
  if (interrupted_ && !alcGetCurrentContext()) audioSessionResumed();
}

}  // namespace mirelo
