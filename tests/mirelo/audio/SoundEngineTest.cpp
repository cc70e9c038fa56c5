/*
 * Tests the OpenAL sound engine directly, with a fresh engine per test that holds a 1000 Hz beep
 * in buffer 0 and a 300 Hz hum in buffer 1, each 0.1 s long. Sounds are played by buffer id into a
 * source group. The returned source id, or a kRefused or kNoSource sentinel, is checked through
 * OpenAL's source state and the rendered output. Sources are taken in rotation, groups divide the
 * sources, and the buffer table grows as higher ids are loaded. The buffer manager maps file paths
 * to buffer ids and reuses freed ones.
 */
#include "mirelo/audio/ios/SHSoundEngine.h"

#include <AL/al.h>

#include <vector>

#include "AudioFixture.h"
#include "mirelo/audio/ios/SHBufferManager.h"

namespace {

using mirelo::SHSoundEngine;

class SoundEngineTest : public LoopbackAudioTest {
 protected:
  void SetUp() override {
    LoopbackAudioTest::SetUp();
    engine_ = std::make_unique<SHSoundEngine>();
    ASSERT_TRUE(engine_->functioning());
    beep_ = tone("beep.wav", {.seconds = 0.1, .frequency = 1000.0, .amplitude = 0.5});
    hum_ = tone("hum.wav", {.seconds = 0.1, .frequency = 300.0, .amplitude = 0.5});
    ASSERT_TRUE(engine_->loadBuffer(0, beep_));
    ASSERT_TRUE(engine_->loadBuffer(1, hum_));
  }
  // The engine is destroyed before the base fixture's own teardown, so none of its sources or its
  // context outlive that step.
  void TearDown() override {
    engine_.reset();
    LoopbackAudioTest::TearDown();
  }
  ALuint play(int buffer, bool loop = false, int group = 0) {
    return engine_->playSound(buffer, group, 1.0f, 0.0f, 1.0f, loop);
  }
  static double beepLevel(int frames = 4410) {
    return testkit::toneLevel(testkit::renderLoopback(frames), 1000.0);
  }
  // Reads AL_SOURCE_STATE straight from OpenAL, so the checks see the source itself rather than
  // the engine's view of it.
  static ALint sourceState(ALuint source) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
  }

  std::unique_ptr<SHSoundEngine> engine_;
  std::string beep_, hum_;
};

// A new engine has 32 sources, all in one group, 64 buffer slots and a master gain of 1.
TEST_F(SoundEngineTest, StartsWithThirtyTwoSourcesInOneGroupAndSixtyFourBuffers) {
  EXPECT_EQ(engine_->sourceTotal(), 32);
  EXPECT_EQ(engine_->sourceGroupTotal(), 1);
  EXPECT_EQ(engine_->bufferTotal(), 64);
  EXPECT_TRUE(engine_->getGainWorks());
  EXPECT_FLOAT_EQ(engine_->masterGain(), 1.0f);
}

TEST_F(SoundEngineTest, PlaysLoopsStopsPausesAndResumesById) {
  ALuint once = play(0);
  ASSERT_LT(once, SHSoundEngine::kRefused);
  EXPECT_GT(beepLevel(2205), 0.1) << "the effect sounds";
  testkit::renderLoopback(4410);
  EXPECT_LT(beepLevel(), 0.01) << "and ends after its 0.1 s";

  ALuint looped = play(0, true);
  testkit::renderLoopback(kRate / 2);
  EXPECT_GT(beepLevel(), 0.1) << "a looping effect goes on";

  engine_->pauseSound(looped);
  EXPECT_EQ(sourceState(looped), AL_PAUSED);
  EXPECT_LT(beepLevel(), 0.01);
  engine_->resumeSound(looped);
  EXPECT_GT(beepLevel(), 0.1);

  engine_->stopSound(looped);
  EXPECT_LT(beepLevel(), 0.01);
  engine_->resumeSound(looped);  // only a paused source resumes
  EXPECT_EQ(sourceState(looped), AL_STOPPED);

  // The sentinels name no source: acting on them is harmless.
  for (ALuint id : {SHSoundEngine::kRefused, SHSoundEngine::kNoSource}) {
    engine_->stopSound(id);
    engine_->pauseSound(id);
    engine_->resumeSound(id);
  }
}

TEST_F(SoundEngineTest, PauseAndResumeAllAffectEverySource) {
  ALuint a = play(0, true);
  ALuint b = play(1, true);
  engine_->pauseAllSounds();
  EXPECT_EQ(sourceState(a), AL_PAUSED);
  EXPECT_EQ(sourceState(b), AL_PAUSED);
  engine_->resumeAllSounds();
  EXPECT_EQ(sourceState(a), AL_PLAYING);
  EXPECT_EQ(sourceState(b), AL_PLAYING);
  engine_->stopAllSounds();
  EXPECT_EQ(sourceState(a), AL_STOPPED);
  EXPECT_EQ(sourceState(b), AL_STOPPED);
}

// Sources are taken in rotation: the 33rd effect cuts off the first, the others play on.
TEST_F(SoundEngineTest, ThirtyThirdEffectTakesTheFirstSource) {
  std::vector<ALuint> ids;
  // 32 looping plays fill every source once. The next play reuses ids[0], the oldest, and
  // reattaches it to the hum buffer while ids[1] keeps playing.
  for (int i = 0; i < 32; ++i) ids.push_back(play(0, true));
  for (int i = 1; i < 32; ++i) EXPECT_NE(ids[i], ids[0]);
  ALuint thirtyThird = play(1, true);
  EXPECT_EQ(thirtyThird, ids[0]);
  ALint first = 0, second = 0;
  alGetSourcei(ids[0], AL_BUFFER, &first);
  alGetSourcei(ids[1], AL_BUFFER, &second);
  EXPECT_NE(first, second) << "the first source now plays the new effect";
  EXPECT_EQ(sourceState(ids[1]), AL_PLAYING);
}

// A paused source still takes part in the rotation; taking it must not fail on the buffer change.
TEST_F(SoundEngineTest, PausedSourceIsReusedByTheRotation) {
  // Every source is busy and paused, so the next play must take a paused source, switch its buffer
  // to the hum and play it; the 300 Hz level shows that it sounds.
  for (int i = 0; i < 32; ++i) play(0, true);
  engine_->pauseAllSounds();
  ALuint id = play(1);
  ASSERT_LT(id, SHSoundEngine::kRefused);
  EXPECT_GT(testkit::toneLevel(testkit::renderLoopback(2205), 300.0), 0.1);
}

TEST_F(SoundEngineTest, RefusalsAndMissingSources) {
  // A buffer id never loaded, a negative id, or one beyond the table gives kRefused. An unknown
  // group, including a negative one, gives kNoSource.
  EXPECT_EQ(play(5), SHSoundEngine::kRefused) << "buffer never loaded";
  EXPECT_EQ(play(-1), SHSoundEngine::kRefused);
  EXPECT_EQ(play(1000), SHSoundEngine::kRefused);
  EXPECT_EQ(play(0, false, 1), SHSoundEngine::kNoSource) << "no such group";
  EXPECT_EQ(play(0, false, -3), SHSoundEngine::kNoSource);

  // A disabled engine refuses every play; re-enabling it restores playback.
  engine_->setEnabled(false);
  EXPECT_EQ(play(0), SHSoundEngine::kRefused);
  engine_->setEnabled(true);
  EXPECT_LT(play(0), SHSoundEngine::kRefused);
}

TEST_F(SoundEngineTest, NonInterruptibleGroupRunsOutOfSources) {
  // Group 0 gets 2 sources and group 1 gets 30. Once group 0 is non-interruptible, its two looping
  // sounds are not cut off, so a third play in that group finds no source.
  engine_->defineSourceGroups({2, 30});
  engine_->setSourceGroupNonInterruptible(0, true);
  const ALuint first = play(0, true, 0);
  EXPECT_LT(first, SHSoundEngine::kRefused);
  EXPECT_LT(play(0, true, 0), SHSoundEngine::kRefused);
  engine_->_dumpSourceGroupsInfo();  // a debugging hook: the groups are as they were
  EXPECT_EQ(sourceState(first), AL_PLAYING);
  EXPECT_EQ(play(0, true, 0), SHSoundEngine::kNoSource);
  EXPECT_LT(play(0, true, 1), SHSoundEngine::kRefused) << "the other group is unaffected";
}

TEST_F(SoundEngineTest, GroupCountsAreBoundedByTheSourcesAndBadIdsIgnored) {
  // Group 0 asks for 40 and gets all 32 sources, leaving none for group 1 and none for the
  // negative request of group 2; the engine still reports three groups.
  engine_->defineSourceGroups({40, 10, -5});
  ASSERT_EQ(engine_->sourceGroupTotal(), 3);
  std::vector<ALuint> ids;
  // Sorting and then checking with unique shows that the 32 ids are distinct, so group 0 really
  // holds 32 sources.
  for (int i = 0; i < 32; ++i) ids.push_back(play(0, true, 0));
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "group 0 holds all 32 sources once";
  EXPECT_EQ(play(0, true, 1), SHSoundEngine::kNoSource) << "nothing was left for group 1";
  EXPECT_EQ(play(0, true, 2), SHSoundEngine::kNoSource);

  // Out-of-range group ids are ignored by the setters and read back as disabled.
  for (int bad : {-1, 3, 1 << 30}) {
    engine_->setSourceGroupEnabled(bad, false);
    engine_->setSourceGroupNonInterruptible(bad, true);
    engine_->stopSourceGroup(bad);
    EXPECT_FALSE(engine_->sourceGroupEnabled(bad));
  }
}

TEST_F(SoundEngineTest, DisabledGroupIsSilencedAndRefused) {
  ALuint id = play(0, true);
  EXPECT_TRUE(engine_->sourceGroupEnabled(0));
  engine_->setSourceGroupEnabled(0, false);
  EXPECT_FALSE(engine_->sourceGroupEnabled(0));
  // Disabling a group stops its playing sources at once and refuses new plays in it.
  EXPECT_EQ(sourceState(id), AL_STOPPED);
  EXPECT_EQ(play(0), SHSoundEngine::kRefused);
  engine_->setSourceGroupEnabled(0, true);
  EXPECT_LT(play(0), SHSoundEngine::kRefused);
}

TEST_F(SoundEngineTest, MasterGainAndMute) {
  ALuint id = play(0, true);
  ASSERT_LT(id, SHSoundEngine::kRefused);
  testkit::renderLoopback(1024);
  double full = beepLevel();
  engine_->setMasterGain(0.5f);
  testkit::renderLoopback(1024);
  // Halving the gain halves the 1000 Hz level, within 5 %.
  EXPECT_NEAR(beepLevel() / full, 0.5, 0.05);

  engine_->setMute(true);
  engine_->setMute(true);  // muting again must not save the silent gain
  EXPECT_FLOAT_EQ(engine_->masterGain(), 0.5f);
  testkit::renderLoopback(1024);
  EXPECT_LT(beepLevel(), 0.005);
  engine_->setMasterGain(0.25f);  // while muted, only remembered
  testkit::renderLoopback(1024);
  EXPECT_LT(beepLevel(), 0.005);
  engine_->setMute(false);
  // Unmuting applies the gain last set while muted, 0.25, not the 0.5 that was saved when muting.
  EXPECT_FLOAT_EQ(engine_->masterGain(), 0.25f);
  testkit::renderLoopback(1024);
  EXPECT_NEAR(beepLevel() / full, 0.25, 0.05);
}

TEST_F(SoundEngineTest, BufferTableGrowsInSteppedBlocks) {
  std::vector<short> pcm(64, 0);
  struct Case {
    int id;
    int total;
  } cases[] = {{63, 64}, {64, 80}, {79, 80}, {80, 96}, {130, 144}};
  for (const Case& c : cases) {
    // 64 shorts are 128 bytes. The table grows to the next multiple of 16 above the id: id 63 fits
    // in 64, id 64 needs 80, id 80 needs 96, and id 130 needs 144.
    EXPECT_TRUE(engine_->loadBufferFromData(c.id, pcm.data(), AL_FORMAT_MONO16, 128, 44100)) << c.id;
    EXPECT_EQ(engine_->bufferTotal(), c.total) << c.id;
  }
  // A negative id or null data fails. The null-data case marks slot 7 as kBufferFailed, and that
  // slot can still be loaded again.
  EXPECT_FALSE(engine_->loadBufferFromData(-1, pcm.data(), AL_FORMAT_MONO16, 128, 44100));
  EXPECT_FALSE(engine_->loadBufferFromData(7, nullptr, AL_FORMAT_MONO16, 128, 44100));
  EXPECT_EQ(engine_->bufferState(7), SHSoundEngine::kBufferFailed);
  EXPECT_TRUE(engine_->loadBufferFromData(7, pcm.data(), AL_FORMAT_MONO16, 128, 44100))
      << "a failed slot loads again";
}

TEST_F(SoundEngineTest, BufferMeasures) {
  std::vector<char> second(176400, 0);
  // Stereo 16-bit is 4 bytes per frame, so 176400 bytes at 44100 Hz are 44100 frames, or 1 s. Mono
  // 8-bit is 1 byte per frame, so 22050 bytes at 22050 Hz also make 1 s.
  ASSERT_TRUE(engine_->loadBufferFromData(2, second.data(), AL_FORMAT_STEREO16, 176400, 44100));
  EXPECT_FLOAT_EQ(engine_->bufferDurationInSeconds(2), 1.0f);
  EXPECT_EQ(engine_->bufferSizeInBytes(2), 176400);
  EXPECT_EQ(engine_->bufferFrequencyInHertz(2), 44100);
  ASSERT_TRUE(engine_->loadBufferFromData(3, second.data(), AL_FORMAT_MONO8, 22050, 22050));
  EXPECT_FLOAT_EQ(engine_->bufferDurationInSeconds(3), 1.0f);
  // The measures of an unloaded slot return -1.
  EXPECT_FLOAT_EQ(engine_->bufferDurationInSeconds(9), -1.0f);
  EXPECT_EQ(engine_->bufferSizeInBytes(9), -1);
}

TEST_F(SoundEngineTest, UnloadingStopsTheSourcesPlayingTheBuffer) {
  ALuint beep = play(0, true);
  ALuint hum = play(1, true);
  // Unloading buffer 0 stops only the source playing it, and the hum goes on. Id 64 is past the
  // table and cannot be unloaded.
  EXPECT_TRUE(engine_->unloadBuffer(0));
  EXPECT_EQ(sourceState(beep), AL_STOPPED);
  EXPECT_EQ(sourceState(hum), AL_PLAYING);
  EXPECT_FALSE(engine_->validateBufferId(0));
  EXPECT_EQ(play(0), SHSoundEngine::kRefused);
  EXPECT_FALSE(engine_->unloadBuffer(64));
  EXPECT_TRUE(engine_->loadBuffer(0, hum_)) << "the slot takes a new file";
}

TEST_F(SoundEngineTest, BufferManagerSharesBuffersAndIgnoresUnknownReleases) {
  mirelo::SHBufferManager manager(engine_.get());
  int beep = manager.bufferForFile(beep_, true);
  // The manager gives the same id for the same path while it is loaded, and -1 when asked not to
  // load an unknown file.
  EXPECT_EQ(manager.bufferForFile(beep_, true), beep);
  EXPECT_EQ(manager.bufferForFile(hum_, false), -1) << "not loaded and not asked to";

  // Releasing what was never loaded, or twice, hands no id back.
  manager.releaseBufferForFile(folder_.file("never.wav"));
  manager.releaseBufferForFile(beep_);
  manager.releaseBufferForFile(beep_);
  // Only the one real release puts the beep's id on the free list, and only once.
  EXPECT_EQ(manager.freedBuffers(), std::vector<int>{beep});
  int hum = manager.bufferForFile(hum_, true);
  // The next new file takes the freed id, and that slot now holds the hum, so playing it works.
  EXPECT_EQ(hum, beep) << "the freed id is used again";
  EXPECT_LT(play(hum), SHSoundEngine::kRefused);
  // Asking for the released beep again loads it afresh, and its first play must not be refused.
  int next = manager.bufferForFile(beep_, true);
  EXPECT_GE(next, 0);
  EXPECT_LT(play(next), SHSoundEngine::kRefused) << "the first play of a new file still works";

  // A missing file gives -1 and is tried again next time.
  std::string late = folder_.file("late.wav");
  EXPECT_EQ(manager.bufferForFile(late, true), -1);
  tone("late.wav", {.seconds = 0.1});
  EXPECT_GE(manager.bufferForFile(late, true), 0);
}

// Without an output device nothing plays, nothing crashes, and the engine says it is not working.
TEST(SoundEngineWithoutDeviceTest, ReportsNotFunctioningAndRefusesEverything) {
  // The no-device flag stays set while the engine lives in the inner block, which ends before the
  // flag is cleared. The block holds only EXPECT checks, so the clearing line is always reached.
  ioskit::AudioDevice::simulateNoDevice(true);
  {
    SHSoundEngine engine;
    EXPECT_FALSE(engine.functioning());
    EXPECT_EQ(engine.sourceTotal(), 0);
    EXPECT_FALSE(engine.loadBuffer(0, "/no/such.wav"));
    std::vector<short> pcm(64, 0);
    EXPECT_FALSE(engine.loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, 128, 44100));
    EXPECT_EQ(engine.playSound(0, 0, 1, 0, 1, false), SHSoundEngine::kRefused);
    engine.setMasterGain(0.3f);
    engine.setMute(true);
    engine.setMute(false);
    // The master gain is still stored without a device, and muting then unmuting gives back 0.3.
    EXPECT_FLOAT_EQ(engine.masterGain(), 0.3f);
    engine.stopAllSounds();
    engine.pauseAllSounds();
    engine.resumeAllSounds();
    EXPECT_FALSE(engine.unloadBuffer(0));
  }
  ioskit::AudioDevice::simulateNoDevice(false);
}

// The suite's own default device (the null driver under ctest): a real device that plays.
TEST(SoundEngineOnDefaultDeviceTest, PlaysOnTheNullDriver) {
  SHSoundEngine engine;
  ASSERT_TRUE(engine.functioning());
  // 4410 shorts are 8820 bytes of mono 16-bit data at 44100 Hz.
  std::vector<short> pcm(4410, 1000);
  ASSERT_TRUE(engine.loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, 8820, 44100));
  EXPECT_LT(engine.playSound(0, 0, 1, 0, 1, false), SHSoundEngine::kRefused);
}

}  // namespace
