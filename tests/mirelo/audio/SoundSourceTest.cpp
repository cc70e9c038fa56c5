/*
 * Exercises the audio layer against a loopback output: an interpolator's curves, sources handed
 * out by an engine, modifiers that drive a source's pan or the master gain, a group that passes
 * mute and enabled on to its targets, background buffer loading, background manager creation and a
 * facade. Each SoundSourceTest case gets a fresh engine, built after the loopback fixture's SetUp,
 * with buffer 0 holding a 0.2 s 1 kHz tone.
 */
#include "mirelo/audio/ios/SHSoundSource.h"

#include <AL/al.h>

#include <cmath>
#include <limits>
#include <set>

#include "AudioFixture.h"
#include "ioskit/foundation/NotificationCenter.h"
#include "mirelo/audio/ios/SHAudioInterruptTargetGroup.h"
#include "mirelo/audio/ios/SHFloatInterpolator.h"
#include "mirelo/audio/ios/SHNotifications.h"
#include "mirelo/audio/ios/SHSoundEngine.h"
#include "mirelo/audio/ios/SHSoundEngineFader.h"
#include "mirelo/audio/ios/SHSoundSourcePanner.h"

namespace {

using mirelo::SHSoundEngine;

// Each row fixes type, start, end and t. A t of 1, 7 or NaN yields the end value, so t past the
// range ends at `end`. Type 7 runs linear: 2 + (4 - 2) x 0.5 = 3.
TEST(FloatInterpolatorTest, Curves) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    int type;
    float start, end, t, expected;
  } cases[] = {
      {mirelo::kIT_Linear, 0, 10, 0.25f, 2.5f},
      {mirelo::kIT_SCurve, 0, 1, 0.5f, 0.5f},
      {mirelo::kIT_SCurve, 0, 1, 0.25f, 0.15625f},
      {mirelo::kIT_Exponential, 0, 1, 0.0f, 0.0f},
      {mirelo::kIT_Exponential, 0, 1, 0.5f, 0.03125f - 0.001f},
      {mirelo::kIT_Exponential, 1, 0, 0.5f, 0.03125f},
      {mirelo::kIT_Exponential, 1, 0, 0.0f, 1.0f},
      {7, 2, 4, 0.5f, 3.0f},  // unknown types are linear
      {mirelo::kIT_SCurve, 3, 5, 1.0f, 5.0f},
      {mirelo::kIT_Linear, 3, 5, 7.0f, 5.0f},
      {mirelo::kIT_Exponential, 3, 5, nan, 5.0f},
  };
  for (const Case& c : cases) {
    // A fresh interpolator per row, so no state carries from one row to the next.
    mirelo::SHFloatInterpolator i(c.type, c.start, c.end);
    EXPECT_NEAR(i.interpolate(c.t), c.expected, 1e-5)
        << c.type << " " << c.start << "->" << c.end << " at " << c.t;
  }
}

class SoundSourceTest : public LoopbackAudioTest {
 protected:
  void SetUp() override {
    LoopbackAudioTest::SetUp();
    engine_ = std::make_unique<SHSoundEngine>();
    // ASSERT in SetUp ends the case at once if the tone cannot be loaded into buffer 0.
    ASSERT_TRUE(engine_->loadBuffer(0, tone("beep.wav", {.seconds = 0.2, .frequency = 1000.0})));
  }
  void TearDown() override {
    // The engine is released first, while everything the fixture set up still exists.
    engine_.reset();
    LoopbackAudioTest::TearDown();
  }
  std::unique_ptr<SHSoundEngine> engine_;
};

// A wrapped source is kept out of the rotation until the wrapper goes.
TEST_F(SoundSourceTest, WrappedSourceIsLockedOutOfTheRotation) {
  auto source = engine_->soundSourceForSound(0, 0);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->soundId(), 0);
  std::set<ALuint> taken;
  // 64 plays on group 0 yield only 31 distinct source ids, and the wrapped source is never among
  // them.
  for (int i = 0; i < 64; ++i) taken.insert(engine_->playSound(0, 0, 1, 0, 1, true));
  EXPECT_EQ(taken.size(), 31u);
  EXPECT_EQ(taken.count(source->sourceId()), 0u);

  ALuint locked = source->sourceId();
  source.reset();
  taken.clear();
  // Once the wrapper is gone, 32 plays are enough to reach the freed source again.
  for (int i = 0; i < 32; ++i) taken.insert(engine_->playSound(0, 0, 1, 0, 1, true));
  EXPECT_EQ(taken.count(locked), 1u) << "released back to the group";

  EXPECT_FALSE(engine_->soundSourceForSound(9, 0)) << "buffer not loaded";
  EXPECT_FALSE(engine_->soundSourceForSound(0, 4)) << "no such group";
}

TEST_F(SoundSourceTest, PropertiesPlayAndMute) {
  auto source = engine_->soundSourceForSound(0, 0);
  ASSERT_TRUE(source);
  EXPECT_FLOAT_EQ(source->pitch(), 1.0f);
  EXPECT_FLOAT_EQ(source->gain(), 1.0f);
  EXPECT_FLOAT_EQ(source->pan(), 0.0f);
  EXPECT_FALSE(source->looping());
  EXPECT_NEAR(source->durationInSeconds(), 0.2, 1e-3);

  source->setLooping(true);
  EXPECT_TRUE(source->play());
  EXPECT_TRUE(source->isPlaying());
  EXPECT_GT(testkit::toneLevel(testkit::renderLoopback(kRate / 2), 1000.0), 0.1);

  source->setGain(0.5f);
  source->setMute(true);
  // Muting twice leaves the reported gain at 0.5: mute silences output without touching the stored
  // gain.
  source->setMute(true);
  EXPECT_FLOAT_EQ(source->gain(), 0.5f);
  // These frames are rendered and discarded so the glide is over before the level is measured.
  testkit::renderLoopback(1024);  // the gain glides to 0 over one mixing step
  EXPECT_LT(testkit::toneLevel(testkit::renderLoopback(4410), 1000.0), 0.005);
  source->setMute(false);
  EXPECT_FLOAT_EQ(source->gain(), 0.5f);

  // A disabled source stops playing, and play refuses until it is enabled again.
  source->setEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FALSE(source->play());
}

TEST_F(SoundSourceTest, ModifiersMoveTheirPropertyAndStopAtTheEnd) {
  auto source = engine_->soundSourceForSound(0, 0);
  ASSERT_TRUE(source);
  source->setLooping(true);
  source->play();

  mirelo::SHSoundSourcePanner panner(source.get(), mirelo::kIT_Linear, -1.0f, 1.0f);
  // Linear from -1 to 1 at 0.25 gives -1 + 2 x 0.25 = -0.5.
  panner.modify(0.25f);
  EXPECT_FLOAT_EQ(source->pan(), -0.5f);
  panner.modify(1.0f);
  EXPECT_FLOAT_EQ(source->pan(), 1.0f);
  EXPECT_TRUE(source->isPlaying()) << "not asked to stop";

  mirelo::SHSoundEngineFader fader(engine_.get(), mirelo::kIT_Linear, 1.0f, 0.0f);
  // With this flag, reaching the end also stops what the engine plays. A modify past 1 (2.0 below)
  // still ends at 0 gain and stops the looping source.
  fader.stopTargetWhenComplete = true;
  fader.modify(0.5f);
  EXPECT_FLOAT_EQ(engine_->masterGain(), 0.5f);
  fader.modify(2.0f);
  EXPECT_FLOAT_EQ(engine_->masterGain(), 0.0f);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(SoundSourceTest, TargetGroupPassesMuteAndEnabledOn) {
  auto source = engine_->soundSourceForSound(0, 0);
  ASSERT_TRUE(source);
  mirelo::SHAudioInterruptTargetGroup group;
  // The group is muted before it has targets, so each added target must pick up that state.
  group.setMute(true);
  group.addAudioInterruptTarget(source.get());
  EXPECT_TRUE(source->mute()) << "a new target takes the group's state";
  group.addAudioInterruptTarget(engine_.get());
  EXPECT_TRUE(engine_->mute());
  group.setMute(false);
  EXPECT_FALSE(source->mute());
  EXPECT_FALSE(engine_->mute());
  // A removed target no longer follows the group, so only the engine is disabled and one target
  // remains.
  group.removeAudioInterruptTarget(source.get());
  group.setEnabled(false);
  EXPECT_TRUE(source->enabled());
  EXPECT_FALSE(engine_->enabled());
  EXPECT_EQ(group.count(), 1u);
}

TEST_F(SoundSourceTest, BackgroundLoadingReportsProgressAndCompletion) {
  std::vector<mirelo::SHBufferLoadRequest> requests;
  for (int i = 0; i < 3; ++i) {
    std::string name = "bg" + std::to_string(i) + ".wav";
    requests.push_back({10 + i, tone(name, {.seconds = 0.1})});
  }
  // The missing file must not stop the batch: completion is still reported once, progress still
  // reaches 1 and only buffer 13 stays invalid.
  requests.push_back({13, folder_.file("missing.wav")});
  std::atomic<int> completions{0};

  // The observer is added before loading starts, so the completion cannot be missed. It is removed
  // before the checks because the lambda captures a local.
  ioskit::NotificationCenter::defaultCenter().addObserver(
      this, mirelo::kSHN_AsynchLoadComplete, engine_.get(),
      [&](const ioskit::Notification&) { ++completions; });
  engine_->loadBuffersAsynchronously(requests);
  engine_->waitForAsynchronousLoads();
  ioskit::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(completions, 1);
  EXPECT_FLOAT_EQ(engine_->asynchLoadProgress(), 1.0f);
  for (int id : {10, 11, 12}) EXPECT_TRUE(engine_->validateBufferId(id)) << id;
  EXPECT_FALSE(engine_->validateBufferId(13));
}

TEST_F(SoundSourceTest, ManagerCanBeCreatedInTheBackground) {
  engine_.reset();
  mirelo::SHAudioManager::initAsynchronously(mirelo::kAMM_FxOnly);
  // The second init arrives while the first is under way, so the mode stays FxOnly.
  mirelo::SHAudioManager::initAsynchronously(mirelo::kAMM_FxPlusMusic);  // already under way: ignored
  mirelo::SHAudioManager::waitForAsynchronousInit();
  EXPECT_EQ(mirelo::SHAudioManager::sharedManagerState(), mirelo::kAMStateInitialised);
  EXPECT_EQ(mirelo::SHAudioManager::sharedManager()->mode(), mirelo::kAMM_FxOnly);
}

TEST_F(SoundSourceTest, FacadeHandsOutSourcesForFiles) {
  engine_.reset();
  auto* platform = mirelo::SimpleAudioEngine::sharedEngine();
  auto source = platform->soundSourceForFile(tone("dig.wav", {.seconds = 0.1}));
  ASSERT_TRUE(source);
  EXPECT_TRUE(source->play());
  EXPECT_FALSE(platform->soundSourceForFile(folder_.file("missing.wav")));
}

TEST_F(SoundSourceTest, ASourceThatOutlivesTheFacadeIsInertAndGoesQuietly) {
  engine_.reset();
  auto source =
      mirelo::SimpleAudioEngine::sharedEngine()->soundSourceForFile(tone("dig.wav", {.seconds = 0.1}));
  ASSERT_TRUE(source);
  ASSERT_TRUE(source->play());
  // The facade is ended while the source still holds a handle to it.
  mirelo::SimpleAudioEngine::end();
  // Its engine, source and buffer are gone: every call refuses instead of reaching them.
  EXPECT_FALSE(source->play());
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FALSE(source->setSoundId(0));
  EXPECT_FLOAT_EQ(source->durationInSeconds(), -1.0f);
  source->setGain(0.5f);
  // Destroying the orphaned source must also touch nothing that is gone.
  source.reset();
}

// The loader fills buffers while effects play on the main thread: both write which buffer each source
// holds and the last OpenAL error. Built with -fsanitize=thread this case shows any unguarded access.
TEST_F(SoundSourceTest, EffectsPlayWhileTheBackgroundLoaderReplacesTheirBuffers) {
  std::vector<mirelo::SHBufferLoadRequest> requests;
  for (int round = 0; round < 4; ++round) {
    for (int id : {0, 1})
      requests.push_back({id, tone("r" + std::to_string(id) + ".wav", {.seconds = 0.05})});
  }
  // Buffer 1 is loaded up front so playSound(1) has something to play before the loader replaces
  // it.
  ASSERT_TRUE(engine_->loadBuffer(1, requests[1].filePath));
  engine_->loadBuffersAsynchronously(requests);
  // Plays and error reads run on this thread for as long as the loader is still writing.
  while (engine_->asynchLoadProgress() < 1.0f) {
    for (int id : {0, 1}) engine_->playSound(id, 0, 1, 0, 1, false);
    (void)engine_->lastErrorCode();
  }
  engine_->waitForAsynchronousLoads();
  for (int id : {0, 1}) EXPECT_TRUE(engine_->validateBufferId(id)) << id;
  // Any result below kRefused means the play was accepted.
  EXPECT_LT(engine_->playSound(0, 0, 1, 0, 1, false), SHSoundEngine::kRefused);
}

}  // namespace
