/*
 * Exercises the game-facing SimpleAudioEngine singleton on a loopback device, and through its
 * platform engine the sound engine and buffer manager. Each test gets a 2 s 220 Hz music tone and
 * a 0.5 s 1000 Hz effect tone. The levels helper renders one block and measures both frequencies,
 * so music and effects can be told apart in a single output. The tests cover volume clamping,
 * effect ids, refusal and retry of missing files, music transport, mute, bundle name lookup and
 * running without an audio device. A death test checks that a second platform instance is refused.
 */
#include "mirelo/audio/SimpleAudioEngine.h"

#include <cmath>
#include <limits>

#include "AudioFixture.h"
#include "mirelo/audio/ios/SHBufferManager.h"
#include "mirelo/audio/ios/SHSoundEngine.h"

namespace {

using Sonderhal::SimpleAudioEngine;

class SimpleAudioEngineTest : public LoopbackAudioTest {
 protected:
  void SetUp() override {
    LoopbackAudioTest::SetUp();
    audio_ = SimpleAudioEngine::getInstance();
    music_ = tone("menu-bg.wav", {.seconds = 2.0, .frequency = 220.0, .amplitude = 0.4});
    dig_ = tone("dig.wav", {.seconds = 0.5, .frequency = 1000.0, .amplitude = 0.4});
  }
  static std::pair<double, double> levels(int frames = 4410) {
    auto out = testkit::renderLoopback(frames);
    return {testkit::toneLevel(out, 220.0), testkit::toneLevel(out, 1000.0)};
  }

  SimpleAudioEngine* audio_ = nullptr;
  std::string music_, dig_;
};

TEST_F(SimpleAudioEngineTest, VolumesAreClampedToTheUnitRange) {
  struct Case {
    float in, out;
  } cases[] = {{1.5f, 1.0f},      {-0.2f, 0.0f},
               {0.3f, 0.3f},      {std::numeric_limits<float>::quiet_NaN(), 1.0f},
               {-INFINITY, 0.0f}, {INFINITY, 1.0f}};
  // Each input is applied to both volumes. Values outside 0..1 are clamped, infinities go to the
  // nearer end, and NaN becomes 1.0.
  for (const Case& c : cases) {
    audio_->setEffectsVolume(c.in);
    audio_->setBackgroundMusicVolume(c.in);
    EXPECT_FLOAT_EQ(audio_->getEffectsVolume(), c.out) << c.in;
    EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), c.out) << c.in;
  }
}

TEST_F(SimpleAudioEngineTest, MissingFileGivesTheRefusalIdAndIsTriedAgain) {
  std::string later = folder_.file("later.wav");
  // Missing files, unresolvable relative names and a null name all give kEffectRefused. Once
  // later.wav is written, the same path plays, so the failure was not cached.
  EXPECT_EQ(audio_->playEffect(later.c_str()), SimpleAudioEngine::kEffectRefused);
  EXPECT_EQ(audio_->playEffect("relative/unresolvable.mp3"), SimpleAudioEngine::kEffectRefused);
  EXPECT_EQ(audio_->playEffect(nullptr), SimpleAudioEngine::kEffectRefused);
  tone("later.wav", {.seconds = 0.2});
  EXPECT_LT(audio_->playEffect(later.c_str()), SimpleAudioEngine::kEffectRefused);
  // Unloading a name never loaded, or the same file twice, must not fail, and dig.wav still plays
  // afterwards.
  audio_->unloadEffect("never/loaded.wav");
  audio_->unloadEffect(later.c_str());
  audio_->unloadEffect(later.c_str());
  EXPECT_LT(audio_->playEffect(dig_.c_str()), SimpleAudioEngine::kEffectRefused)
      << "unloading twice leaves first plays working";
}

TEST_F(SimpleAudioEngineTest, TwoPlaysOfOneFileShareTheBufferOnTwoSources) {
  unsigned a = audio_->playEffect(dig_.c_str());
  unsigned b = audio_->playEffect(dig_.c_str());
  EXPECT_NE(a, b);
  ALint bufA = 0, bufB = 0;
  // The id returned by playEffect is the OpenAL source name, so the buffer attached to each source
  // can be read directly; both plays show the same nonzero buffer.
  alGetSourcei(a, AL_BUFFER, &bufA);
  alGetSourcei(b, AL_BUFFER, &bufB);
  EXPECT_EQ(bufA, bufB);
  EXPECT_NE(bufA, 0);
}

TEST_F(SimpleAudioEngineTest, EffectsPauseResumeAndStopById) {
  unsigned loop = audio_->playEffect(dig_.c_str(), true);
  // A looping effect still sounds after a full second, which rules out a one-shot play of the 0.5
  // s tone.
  testkit::renderLoopback(kRate);
  EXPECT_GT(levels().second, 0.1) << "still looping after a second";
  audio_->pauseAllEffects();
  EXPECT_LT(levels().second, 0.005);
  audio_->resumeAllEffects();
  EXPECT_GT(levels().second, 0.1);
  audio_->pauseEffect(loop);
  EXPECT_LT(levels().second, 0.005);
  audio_->resumeEffect(loop);
  EXPECT_GT(levels().second, 0.1);
  audio_->stopEffect(loop);
  EXPECT_LT(levels().second, 0.005);
  audio_->playEffect(dig_.c_str(), true);
  audio_->stopAllEffects();
  EXPECT_LT(levels().second, 0.005);
}

// The effects volume is the listener gain of the effects' context; the music plays on a context of
// its own, so each volume moves only its own sound.
TEST_F(SimpleAudioEngineTest, MusicAndEffectsVolumesAreIndependent) {
  audio_->playBackgroundMusic(music_.c_str(), true);
  audio_->playEffect(dig_.c_str(), true);
  testkit::renderLoopback(2048);
  auto [music, effect] = levels();
  EXPECT_GT(music, 0.1);
  EXPECT_GT(effect, 0.1);

  audio_->setEffectsVolume(0.0f);
  testkit::renderLoopback(2048);
  auto [musicNoFx, effectNoFx] = levels();
  // The music level is compared as a ratio to its earlier level, so an effects volume of zero must
  // leave the music within 5 % of unchanged.
  EXPECT_NEAR(musicNoFx / music, 1.0, 0.05);
  EXPECT_LT(effectNoFx, 0.005);

  audio_->setEffectsVolume(1.0f);
  // Halving the music volume halves the measured 220 Hz level, while the effect stays at its full
  // level.
  audio_->setBackgroundMusicVolume(0.5f);
  testkit::renderLoopback(2048);
  auto [musicHalf, effectFull] = levels();
  EXPECT_NEAR(musicHalf / music, 0.5, 0.05);
  EXPECT_NEAR(effectFull / effect, 1.0, 0.05);
}

TEST_F(SimpleAudioEngineTest, StopBackgroundMusicIgnoresItsFlag) {
  // Both values of the flag must stop the music in the same way and allow it to be played again.
  for (bool release : {false, true}) {
    audio_->playBackgroundMusic(music_.c_str(), true);
    testkit::renderLoopback(4410);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    audio_->stopBackgroundMusic(release);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    EXPECT_LT(levels().first, 0.005);
    audio_->playBackgroundMusic(music_.c_str(), true);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying()) << "the music can be played again";
    audio_->stopBackgroundMusic(release);
  }
}

TEST_F(SimpleAudioEngineTest, MusicPausesResumesRewindsAndPlaysOnce) {
  EXPECT_TRUE(audio_->willPlayBackgroundMusic());
  audio_->playBackgroundMusic(music_.c_str(), false);
  testkit::renderLoopback(kRate / 2);
  audio_->pauseBackgroundMusic();
  EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
  audio_->resumeBackgroundMusic();
  EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
  audio_->rewindBackgroundMusic();
  // After the rewind, 1.9 s of the 2 s track are rendered and it still plays, which shows the
  // rewind reset it to 0. Another 0.2 s passes the end, and the track stops because loop was
  // false.
  testkit::renderLoopback(kRate * 19 / 10);
  EXPECT_TRUE(audio_->isBackgroundMusicPlaying()) << "rewound: 1.9 s into a 2 s track";
  testkit::renderLoopback(kRate / 5);
  EXPECT_FALSE(audio_->isBackgroundMusicPlaying()) << "played once, not looped";
}

TEST_F(SimpleAudioEngineTest, PreloadingDoesNotPlay) {
  audio_->preloadBackgroundMusic(music_.c_str());
  audio_->preloadEffect(dig_.c_str());
  EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
  EXPECT_LT(testkit::rms(testkit::renderLoopback(4410)), 1e-5);
  // Preloading makes no sound, yet the effect's buffer exists. Asking the buffer manager with
  // loading set to false returns id 0 rather than -1.
  EXPECT_EQ(mirelo::SimpleAudioEngine::sharedEngine()->bufferManager()->bufferForFile(dig_, false), 0);
}

TEST_F(SimpleAudioEngineTest, MuteSilencesBothAndRestoresTheEffectsVolume) {
  mirelo::SimpleAudioEngine* platform = mirelo::SimpleAudioEngine::sharedEngine();
  audio_->setEffectsVolume(0.6f);
  audio_->playBackgroundMusic(music_.c_str(), true);
  audio_->playEffect(dig_.c_str(), true);
  // Muting twice must not overwrite the saved effects volume with the muted one, so unmuting
  // brings back 0.6.
  platform->setMute(true);
  platform->setMute(true);
  testkit::renderLoopback(2048);
  auto [music, effect] = levels();
  EXPECT_LT(music, 0.005);
  EXPECT_LT(effect, 0.005);
  platform->setMute(false);
  EXPECT_FLOAT_EQ(audio_->getEffectsVolume(), 0.6f);
}

// Names are resource names of the application bundle, as the game passes them.
TEST_F(SimpleAudioEngineTest, ResourceNamesResolveInTheBundle) {
  // A bare resource name is resolved in the bundle; a name that escapes the bundle with ../ is
  // refused.
  unsigned id = audio_->playEffect("dig.mp3");
  EXPECT_LT(id, SimpleAudioEngine::kEffectRefused);
  audio_->stopEffect(id);
  EXPECT_EQ(audio_->playEffect("no-such-sound.mp3"), SimpleAudioEngine::kEffectRefused);
  EXPECT_EQ(audio_->playEffect("../bundle/dig.mp3"), SimpleAudioEngine::kEffectRefused);
  audio_->playBackgroundMusic("menu-bg.mp3", true);
  EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
}

TEST_F(SimpleAudioEngineTest, WithoutADeviceEverythingIsSilentAndSafe) {
  // Without a device, effects are refused and music never starts. The effects volume is still
  // stored, and every other call must return without failing.
  ioskit::AudioDevice::simulateNoDevice(true);
  EXPECT_EQ(audio_->playEffect(dig_.c_str()), SimpleAudioEngine::kEffectRefused);
  EXPECT_FALSE(mirelo::SimpleAudioEngine::sharedEngine()->soundEngine()->functioning());
  audio_->playBackgroundMusic(music_.c_str(), true);
  EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
  audio_->setEffectsVolume(0.5f);
  EXPECT_FLOAT_EQ(audio_->getEffectsVolume(), 0.5f);
  audio_->pauseAllEffects();
  audio_->resumeAllEffects();
  audio_->stopAllEffects();
  audio_->pauseBackgroundMusic();
  audio_->resumeBackgroundMusic();
  audio_->rewindBackgroundMusic();
  audio_->stopBackgroundMusic();
  audio_->unloadEffect(dig_.c_str());
}

using SimpleAudioEngineDeathTest = SimpleAudioEngineTest;

TEST_F(SimpleAudioEngineDeathTest, SecondPlatformInstanceIsRefused) {
  // The threadsafe style starts a fresh process, in which sharedEngine creates the instance before
  // the second create aborts.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  mirelo::SimpleAudioEngine::sharedEngine();
  EXPECT_DEATH(mirelo::SimpleAudioEngine::create(),
               "Attempted to allocate a second instance of a singleton.");
}

}  // namespace
