/*
 * Drives the audio manager singleton through its public calls and checks what reaches the shared
 * audio session, the OpenAL context and the rendered loopback output. AudioManagerTest builds the
 * manager with configure followed by sharedManager, and measures the 220 Hz music tone in rendered
 * frames. InterruptionTest adds three things: an activated session, the effects' context, and a
 * virtual clock, so interruption retries can be stepped by hand. Simulated session events take
 * effect only when the main run loop runs its posted work, so each helper that simulates one runs
 * the loop right after. The death tests check that a second manager instance is refused.
 */
#include "mirelo/audio/ios/SHAudioManager.h"

#include <AL/alc.h>

#include "AudioFixture.h"
#include "ioskit/Application.h"
#include "ioskit/foundation/NotificationCenter.h"
#include "mirelo/audio/ios/SHNotifications.h"
#include "mirelo/audio/ios/SHSoundEngine.h"
#include "tests/support/ScopedVirtualClock.h"

namespace {

using ioskit::AudioSession;
using ioskit::AudioSessionCategory;
using mirelo::SHAudioManager;

class AudioManagerTest : public LoopbackAudioTest {
 protected:
  // Calls configure before sharedManager so that, on the first call, the manager is created with
  // this mode, as the creation test checks; later calls return the same instance.
  SHAudioManager* manager(int mode = mirelo::kAMM_FxPlusMusicIfNoOtherAudio) {
    SHAudioManager::configure(mode);
    return SHAudioManager::sharedManager();
  }
  std::string music(double seconds = 2.0) {
    return tone("music.wav", {.seconds = seconds, .frequency = 220.0, .amplitude = 0.5});
  }
  // Renders frames from the loopback device and returns the strength of the 220 Hz component only,
  // so effect tones at other frequencies do not count toward it.
  static double musicLevel(int frames = 4410) {
    return testkit::toneLevel(testkit::renderLoopback(frames), 220.0);
  }
};

// Each row sets whether another app is playing, switches the mode on the one manager, and checks
// both the session category and whether music would play. The modes 17 and -1 are out of range and
// still give a category: Ambient without music and SoloAmbient with music respectively.
TEST_F(AudioManagerTest, ModeChoosesCategoryAndWhetherMusicPlays) {
  struct Case {
    int mode;
    bool otherAudio;
    AudioSessionCategory category;
    bool willPlay;
  } cases[] = {
      {0, false, AudioSessionCategory::Ambient, false},
      {1, false, AudioSessionCategory::SoloAmbient, true},
      {1, true, AudioSessionCategory::SoloAmbient, true},
      {2, false, AudioSessionCategory::SoloAmbient, true},
      {2, true, AudioSessionCategory::Ambient, false},
      {3, true, AudioSessionCategory::Playback, true},
      {4, false, AudioSessionCategory::PlayAndRecord, true},
      {17, true, AudioSessionCategory::Ambient, false},
      {-1, false, AudioSessionCategory::SoloAmbient, true},
  };
  SHAudioManager* m = manager();
  for (const Case& c : cases) {
    // Set before setMode so that the mode change sees the current state of other audio. For
    // example, mode 2 gives SoloAmbient with music when nothing else plays, but Ambient without
    // music when something does.
    AudioSession::shared().simulateOtherAudioPlaying(c.otherAudio);
    m->setMode(c.mode);
    EXPECT_EQ(AudioSession::shared().category(), c.category) << c.mode << " " << c.otherAudio;
    EXPECT_EQ(m->willPlayBackgroundMusic(), c.willPlay) << c.mode << " " << c.otherAudio;
  }
}

TEST_F(AudioManagerTest, CreationUsesTheConfiguredModeAndAnnouncesItself) {
  int announced = 0;

  // Observes the initialisation notification before the manager exists, so the one post made
  // during creation is counted. The observer is removed at the end because the default centre is
  // shared across tests.
  ioskit::NotificationCenter::defaultCenter().addObserver(this, mirelo::kSHN_AudioManagerInitialised, nullptr,
                                                          [&](const ioskit::Notification&) { ++announced; });
  // Other audio is playing, yet willPlayBackgroundMusic is expected to be true below, because the
  // configured mode plays music regardless of other audio.
  AudioSession::shared().simulateOtherAudioPlaying(true);
  EXPECT_EQ(SHAudioManager::sharedManagerState(), mirelo::kAMStateUninitialised);
  SHAudioManager* m = manager(mirelo::kAMM_FxPlusMusic);
  EXPECT_EQ(SHAudioManager::sharedManagerState(), mirelo::kAMStateInitialised);
  EXPECT_EQ(m->mode(), mirelo::kAMM_FxPlusMusic);
  EXPECT_TRUE(m->willPlayBackgroundMusic());
  EXPECT_EQ(SHAudioManager::sharedManager(), m);
  EXPECT_EQ(announced, 1);
  ioskit::NotificationCenter::defaultCenter().removeObserver(this);
}

// Another app is playing at start-up in the default mode: music stays silent, effects still play.
TEST_F(AudioManagerTest, OtherAudioKeepsTheMusicSilentButNotTheEffects) {
  // Set before the manager is created, so the start-up state already includes other audio.
  AudioSession::shared().simulateOtherAudioPlaying(true);
  SHAudioManager* m = manager();
  m->playBackgroundMusic(music(), true);
  EXPECT_EQ(m->backgroundMusic()->state(), 1) << "loaded";
  EXPECT_FALSE(m->isBackgroundMusicPlaying());
  // Pause, resume and rewind on a gated track must not start it either.
  m->pauseBackgroundMusic();
  m->resumeBackgroundMusic();
  m->rewindBackgroundMusic();
  EXPECT_FALSE(m->isBackgroundMusicPlaying());
  EXPECT_LT(musicLevel(), 0.005);

  ASSERT_TRUE(m->soundEngine()->loadBuffer(0, tone("fx.wav", {.seconds = 0.5, .frequency = 1000.0})));
  // The gate applies only to music: an effect still gets a real source id, below the kRefused
  // sentinel.
  EXPECT_LT(m->soundEngine()->playSound(0, 0, 1, 0, 1, false), mirelo::SHSoundEngine::kRefused);
}

TEST_F(AudioManagerTest, MutedManagerLoadsWithoutPlayingAndSilencesThePlayer) {
  SHAudioManager* m = manager();
  // Muting before play leaves the file loaded and a player created, but the player stays silent at
  // volume 0.
  m->setMute(true);
  m->playBackgroundMusic(music(), true);
  EXPECT_FALSE(m->isBackgroundMusicPlaying());
  ASSERT_NE(m->backgroundMusic()->audioSourcePlayer(), nullptr);
  EXPECT_EQ(m->backgroundMusic()->audioSourcePlayer()->volume(), 0.0f);
  m->rewindBackgroundMusic();
  EXPECT_FALSE(m->isBackgroundMusicPlaying()) << "rewinding does not slip past the mute";

  // Unmuting puts the player's volume back to 1; the play call that follows then starts the music
  // and it is heard.
  m->setMute(false);
  EXPECT_EQ(m->backgroundMusic()->audioSourcePlayer()->volume(), 1.0f);
  m->playBackgroundMusic(music(), true);
  EXPECT_TRUE(m->isBackgroundMusicPlaying());
  EXPECT_GT(musicLevel(), 0.1);
}

// Loading the file that is loaded already goes back to its start and stays quiet; only play starts it.
TEST_F(AudioManagerTest, SamePathLoadRewindsWithoutPlaying) {
  SHAudioManager* m = manager();
  std::string path = music();
  m->playBackgroundMusic(path, false);
  // Rendering kRate / 2 frames moves the player to about 0.5 s, within the 0.03 s tolerance.
  testkit::renderLoopback(kRate / 2);
  ioskit::AudioPlayer* player = m->backgroundMusic()->audioSourcePlayer();
  EXPECT_NEAR(player->currentTime(), 0.5, 0.03);

  // Preloading the path that is already loaded rewinds the existing player to 0 and keeps it
  // stopped.
  m->preloadBackgroundMusic(path);
  EXPECT_FALSE(m->isBackgroundMusicPlaying()) << "a preload never starts the music";
  EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);
  EXPECT_EQ(m->backgroundMusic()->audioSourcePlayer(), player) << "the same player is kept";
  // Resume acts only on a paused track; a rewound, stopped track stays silent.
  m->resumeBackgroundMusic();
  EXPECT_FALSE(m->isBackgroundMusicPlaying()) << "nothing was paused";

  m->playBackgroundMusic(path, false);
  EXPECT_TRUE(m->isBackgroundMusicPlaying());
  // kRate / 4 frames is a quarter second. A currentTime near 0.25 therefore shows playback
  // restarted from 0 rather than from 0.5.
  testkit::renderLoopback(kRate / 4);
  EXPECT_NEAR(player->currentTime(), 0.25, 0.03) << "played again from the start";

  // With other audio playing and the gated mode set, the same already-loaded file is still
  // refused.
  AudioSession::shared().simulateOtherAudioPlaying(true);
  m->setMode(mirelo::kAMM_FxPlusMusicIfNoOtherAudio);
  m->playBackgroundMusic(path, false);
  EXPECT_FALSE(m->isBackgroundMusicPlaying()) << "the gate holds for a file that is already loaded";
}

TEST_F(AudioManagerTest, PauseResumeAndStop) {
  SHAudioManager* m = manager();
  m->playBackgroundMusic(music(), true);
  // A quarter second in, the music is paused; the position recorded next is where resume must
  // continue from.
  testkit::renderLoopback(kRate / 4);
  m->pauseBackgroundMusic();
  double at = m->backgroundMusic()->audioSourcePlayer()->currentTime();
  EXPECT_LT(musicLevel(), 0.005);
  m->resumeBackgroundMusic();
  EXPECT_TRUE(m->isBackgroundMusicPlaying());
  // Rendering kRate / 10 frames plays a tenth of a second, so the position should be the paused
  // one plus 0.1.
  EXPECT_GT(musicLevel(kRate / 10), 0.1);
  EXPECT_NEAR(m->backgroundMusic()->audioSourcePlayer()->currentTime(), at + 0.1, 0.03);

  m->stopBackgroundMusic();
  m->resumeBackgroundMusic();  // resume after stop does nothing
  EXPECT_FALSE(m->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, CompletionListenerHearsOnlyTheNaturalEnd) {
  SHAudioManager* m = manager();
  int completions = 0;
  m->setBackgroundMusicCompletionListener([&] { ++completions; });
  m->playBackgroundMusic(music(0.2), false);
  testkit::renderLoopback(kRate / 10);
  m->pauseBackgroundMusic();
  m->resumeBackgroundMusic();
  EXPECT_EQ(completions, 0);
  // The 0.1 s already played plus 0.2 s more passes the 0.2 s length, so exactly one completion is
  // counted and the music is no longer playing.
  testkit::renderLoopback(kRate / 5);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(m->isBackgroundMusicPlaying());

  // A looping 0.2 s track rendered for a full second wraps several times and is then stopped;
  // neither the wraps nor the stop count as a completion.
  m->playBackgroundMusic(music(0.2), true);
  testkit::renderLoopback(kRate);
  m->stopBackgroundMusic();
  testkit::renderLoopback(4096);
  EXPECT_EQ(completions, 1) << "looping and stopping are not an end";
}

TEST_F(AudioManagerTest, DisablingSilencesMusicAndEffectsAndDoesNotRestartMusic) {
  SHAudioManager* m = manager();
  m->playBackgroundMusic(music(), true);
  // Disabling stops the current music and also disables the sound engine used for effects.
  m->setEnabled(false);
  EXPECT_FALSE(m->isBackgroundMusicPlaying());
  EXPECT_FALSE(m->soundEngine()->enabled());
  EXPECT_LT(musicLevel(), 0.005);
  // While the manager is disabled, play requests are ignored; only after re-enabling does a new
  // play start the music.
  m->playBackgroundMusic(music(), true);
  EXPECT_FALSE(m->isBackgroundMusicPlaying());
  m->setEnabled(true);
  m->playBackgroundMusic(music(), true);
  EXPECT_TRUE(m->isBackgroundMusicPlaying());
}

// The application's life cycle reaches the manager through the notification centre, once it asked for it.
TEST_F(AudioManagerTest, ResignationPausesAndRestoresWhereTheMusicWas) {
  // Posts application life-cycle notifications on the default centre. The manager listens to these
  // only after setResignBehavior is called with true.
  auto post = [](const char* name) { ioskit::NotificationCenter::defaultCenter().post(name); };
  SHAudioManager* m = manager();
  m->playBackgroundMusic(music(), true);
  post(ioskit::Application::kWillResignActiveNotification);
  EXPECT_TRUE(m->isBackgroundMusicPlaying()) << "not observing: nothing happens";
  EXPECT_FALSE(m->resigned());

  // Called twice on purpose: the manager must observe only once, so each posted notification is
  // handled a single time.
  m->setResignBehavior(mirelo::kAMRBStopPlay, true);
  m->setResignBehavior(mirelo::kAMRBStopPlay, true);  // observes once
  // Half a second is played before resigning, so the restored position can be checked against 0.5.
  testkit::renderLoopback(kRate / 2);
  post(ioskit::Application::kWillResignActiveNotification);
  EXPECT_TRUE(m->resigned());
  EXPECT_FALSE(m->isBackgroundMusicPlaying());
  EXPECT_EQ(AudioSession::shared().category(), AudioSessionCategory::Ambient);
  // Becoming active restores SoloAmbient and resumes from the position saved at resignation, not
  // from the start.
  post(ioskit::Application::kDidBecomeActiveNotification);
  EXPECT_FALSE(m->resigned());
  EXPECT_EQ(AudioSession::shared().category(), AudioSessionCategory::SoloAmbient);
  EXPECT_TRUE(m->isBackgroundMusicPlaying());
  EXPECT_NEAR(m->backgroundMusic()->audioSourcePlayer()->currentTime(), 0.5, 0.03) << "where it was";

  // kAMRBStop stops the music on resignation and does not restart it on becoming active.
  m->setResignBehavior(mirelo::kAMRBStop, true);
  post(ioskit::Application::kWillResignActiveNotification);
  post(ioskit::Application::kDidBecomeActiveNotification);
  EXPECT_FALSE(m->isBackgroundMusicPlaying()) << "stopped for good";

  // With kAMRBDoNothing, resigning and becoming active leave the music playing, but termination
  // still stops it.
  m->setResignBehavior(mirelo::kAMRBDoNothing, true);
  m->playBackgroundMusic(music(), true);
  post(ioskit::Application::kWillResignActiveNotification);
  post(ioskit::Application::kDidBecomeActiveNotification);
  EXPECT_TRUE(m->isBackgroundMusicPlaying());
  post(ioskit::Application::kWillTerminateNotification);
  EXPECT_FALSE(m->isBackgroundMusicPlaying()) << "termination stops the music";
}

TEST_F(AudioManagerTest, MusicFileThatFailedToOpenIsTriedAgain) {
  SHAudioManager* m = manager();
  std::string path = folder_.file("late.wav");
  // The file does not exist yet, so this play fails. Creating the file afterwards and playing
  // again must succeed, which shows a failed open is not remembered.
  m->playBackgroundMusic(path, true);
  EXPECT_FALSE(m->isBackgroundMusicPlaying());
  tone("late.wav", {.seconds = 1.0, .frequency = 220.0});
  m->playBackgroundMusic(path, true);
  EXPECT_TRUE(m->isBackgroundMusicPlaying());
}

// Adds an active session and the effects' OpenAL context to the manager fixture, with a virtual
// clock so retry timers fire only when step advances it.
class InterruptionTest : public AudioManagerTest {
 protected:
  void SetUp() override {
    AudioManagerTest::SetUp();
    m_ = manager();
    // The session must be active and the engine's context current before any interruption, so the
    // tests can check that both are released and restored.
    ASSERT_TRUE(m_->audioSessionSetActive(true));
    context_ = m_->soundEngine()->openALContext();
    ASSERT_EQ(alcGetCurrentContext(), context_);
  }
  // The simulated begin is handled on the main run loop, so the posted work is run here to make it
  // take effect.
  void interrupt() {
    AudioSession::shared().simulateInterruptionBegin();
    ioskit::RunLoop::main().runPosted();
  }
  void endInterruption() {
    AudioSession::shared().simulateInterruptionEnd();
    ioskit::RunLoop::main().runPosted();
  }
  // Advances the clock by the retry interval and runs what became due.
  void step() {
    // Advances just past one retry interval, so a retry scheduled exactly one interval ahead is
    // due when the loop runs.
    ioskit::Clock::advance(SHAudioManager::kRetryInterval + 1e-6);
    ioskit::RunLoop::main().runPosted();
  }

  support::ScopedVirtualClock clock_;  // the retries wait on it
  SHAudioManager* m_ = nullptr;
  ALCcontext* context_ = nullptr;
};

TEST_F(InterruptionTest, InterruptionReleasesAndResumptionRestoresTheContext) {
  // An interruption deactivates the session and clears the current context; ending it reactivates
  // the session and makes the same context current again.
  interrupt();
  EXPECT_TRUE(m_->interrupted());
  EXPECT_FALSE(AudioSession::shared().isActive());
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  interrupt();  // a second begin changes nothing
  EXPECT_TRUE(m_->interrupted());

  endInterruption();
  EXPECT_FALSE(m_->interrupted());
  EXPECT_TRUE(AudioSession::shared().isActive());
  EXPECT_EQ(alcGetCurrentContext(), context_);
}

TEST_F(InterruptionTest, MusicResumesAfterTheInterruptionOnlyWhenItMay) {
  m_->playBackgroundMusic(music(), true);
  interrupt();
  EXPECT_FALSE(m_->isBackgroundMusicPlaying());
  endInterruption();
  EXPECT_TRUE(m_->isBackgroundMusicPlaying());

  interrupt();
  // Muting while interrupted must win over the resume that the end of the interruption would
  // otherwise perform.
  m_->setMute(true);
  endInterruption();
  EXPECT_FALSE(m_->isBackgroundMusicPlaying()) << "muted in the meantime";
}

// Activation keeps failing: ten retries half a second apart on the main loop, none of them blocking,
// then the effects' context comes back but the session is honestly still interrupted.
TEST_F(InterruptionTest, FailedReactivationRetriesWithoutBlockingAndStaysInterrupted) {
  interrupt();
  AudioSession::shared().simulateFailingActivations(-1);
  int before = AudioSession::shared().activationAttempts();
  // endInterruption makes one activation attempt and returns at once; the retries are left to the
  // run loop and the clock.
  endInterruption();
  EXPECT_EQ(AudioSession::shared().activationAttempts(), before + 1) << "returned after one attempt";
  // Each pass first runs the loop without advancing time, which shows no retry ran early, then
  // steps one interval for the next retry. The check after the loop, before + 11, requires
  // kRetryCount to be ten.
  for (int i = 0; i < SHAudioManager::kRetryCount; ++i) {
    ioskit::RunLoop::main().runPosted();  // nothing is due before the interval passes
    EXPECT_EQ(AudioSession::shared().activationAttempts(), before + 1 + i);
    step();
  }
  EXPECT_EQ(AudioSession::shared().activationAttempts(), before + 11);
  // One more interval after the last retry brings no further attempt. Since every activation
  // failed, the manager still reports interrupted with an inactive session.
  step();
  EXPECT_EQ(AudioSession::shared().activationAttempts(), before + 11) << "no more than ten retries";
  EXPECT_TRUE(m_->interrupted());
  EXPECT_FALSE(m_->audioSessionActive());
  EXPECT_EQ(alcGetCurrentContext(), context_) << "effects get their context back anyway";

  // A later failed play with no context tries again, and this time activation works.
  AudioSession::shared().simulateFailingActivations(0);
  // The context is cleared and kSHN_BadAlContext is posted, as a failed play would. With
  // activations no longer failing, this one notification activates the session, ends the
  // interruption and restores the context.
  alcMakeContextCurrent(nullptr);
  ioskit::NotificationCenter::defaultCenter().post(mirelo::kSHN_BadAlContext);
  EXPECT_FALSE(m_->interrupted());
  EXPECT_TRUE(m_->audioSessionActive());
  EXPECT_EQ(alcGetCurrentContext(), context_);
}

// An effect played while the context is gone fails, and its failure is what brings the session back.
TEST_F(InterruptionTest, FailedPlayDuringInterruptionTriggersRecovery) {
  mirelo::SHSoundEngine* engine = m_->soundEngine();
  ASSERT_TRUE(engine->loadBuffer(0, tone("fx.wav", {.seconds = 0.2, .frequency = 1000.0})));
  interrupt();
  // The result here is kNoSource, not kRefused. The checks right after show that the manager
  // recovered without any run-loop pass in between.
  EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), mirelo::SHSoundEngine::kNoSource);
  EXPECT_FALSE(m_->interrupted());
  EXPECT_EQ(alcGetCurrentContext(), context_);
  EXPECT_LT(engine->playSound(0, 0, 1, 0, 1, false), mirelo::SHSoundEngine::kRefused);
}

TEST_F(InterruptionTest, ActivationThatSucceedsOnARetryEndsTheInterruption) {
  interrupt();
  AudioSession::shared().simulateFailingActivations(3);
  endInterruption();
  EXPECT_TRUE(m_->interrupted());
  // The immediate attempt at the end of the interruption fails, so interrupted() stays true.
  // Within three retry steps an attempt succeeds and the context comes back.
  for (int i = 0; i < 3; ++i) step();
  EXPECT_FALSE(m_->interrupted());
  EXPECT_EQ(alcGetCurrentContext(), context_);
}

TEST_F(InterruptionTest, NewInterruptionCancelsPendingRetries) {
  interrupt();
  AudioSession::shared().simulateFailingActivations(1);
  endInterruption();
  // A new interruption after a failed reactivation must cancel the retry already scheduled. Twelve
  // steps, more than the ten retries, bring no further attempt, and the context stays cleared.
  interrupt();
  int attempts = AudioSession::shared().activationAttempts();
  for (int i = 0; i < 12; ++i) step();
  EXPECT_EQ(AudioSession::shared().activationAttempts(), attempts);
  EXPECT_TRUE(m_->interrupted());
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
}

TEST_F(AudioManagerTest, DeviceMutedWhenThereIsNoRoute) {
  SHAudioManager* m = manager();
  EXPECT_FALSE(m->isDeviceMuted());
  // An empty audio route is reported as the device being muted.
  AudioSession::shared().simulateAudioRoute("");
  EXPECT_TRUE(m->isDeviceMuted());
}

using AudioManagerDeathTest = AudioManagerTest;

TEST_F(AudioManagerDeathTest, SecondInstanceIsRefused) {
  // The threadsafe style runs the death statement in a freshly started test process, so manager()
  // creates the singleton there before the second create call aborts.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  manager();
  EXPECT_DEATH(SHAudioManager::create(2), "Attempted to allocate a second instance of a singleton.");
}

}  // namespace
