/*
 * Tests a file-backed audio player against a 44100 Hz loopback device that the suite installs with
 * automatic streaming off. Playback therefore advances only when a test renders frames through
 * testkit::renderLoopback, or through AudioDevice::renderLoopback together with
 * AudioPlayer::serviceAll. The tests measure the rendered samples for tone level and silence, and
 * check position, looping, volume, formats and error reporting. A Recorder counts delegate
 * callbacks, which arrive only when the main run loop runs its posted tasks, so the order of
 * interruption and destruction can be checked.
 */
#include "ioskit/audio/AudioPlayer.h"

#include <gtest/gtest.h>

#include "ioskit/RunLoop.h"
#include "ioskit/audio/AudioDevice.h"
#include "ioskit/audio/AudioSession.h"
#include "tests/support/AllocationProbe.h"
#include "tests/support/AudioTestKit.h"
#include "tests/support/TempFolder.h"

namespace {

// One second of loopback frames; kRate / 2 renders 0.5 s.
constexpr int kRate = 44100;

struct Recorder : ioskit::AudioPlayerDelegate {
  int finished = 0;
  int begins = 0;
  int ends = 0;
  // A failed finish adds 100 instead of 1, so a count of exactly 1 means one successful finish and
  // nothing else.
  void audioPlayerDidFinishPlaying(ioskit::AudioPlayer*, bool ok) override { finished += ok ? 1 : 100; }
  void audioPlayerBeginInterruption(ioskit::AudioPlayer*) override { ++begins; }
  void audioPlayerEndInterruption(ioskit::AudioPlayer*) override { ++ends; }
};

class AudioPlayerTest : public ::testing::Test {
 protected:
  // Streaming is switched off before the loopback is installed, so players are fed only when a
  // test renders or services them.
  static void SetUpTestSuite() {
    ioskit::AudioPlayer::setAutomaticStreaming(false);
    ASSERT_TRUE(ioskit::AudioDevice::installLoopback(kRate));
  }
  static void TearDownTestSuite() {
    ioskit::AudioDevice::uninstallLoopback();
    // Restores the default so later suites stream automatically again.
    ioskit::AudioPlayer::setAutomaticStreaming(true);
  }
  void SetUp() override {
    // Clears posted callbacks and session state left by an earlier test.
    ioskit::RunLoop::main().reset();
    ioskit::AudioSession::shared().reset();
  }
  // The file name's extension picks the encoding that writeTone uses. On failure the error is
  // reported and a null player is returned for the caller's ASSERT.
  std::unique_ptr<ioskit::AudioPlayer> open(const testkit::Tone& tone,
                                            const std::string& name = "music.wav") {
    std::string path = testkit::writeTone(folder_.file(name), tone);
    std::string error;
    auto player = ioskit::AudioPlayer::createWithContentsOfFile(path, &error);
    EXPECT_TRUE(player) << error;
    if (player) player->setDelegate(&recorder_);
    return player;
  }
  support::TempFolder folder_;
  Recorder recorder_;
};

TEST_F(AudioPlayerTest, PlaysPausesAndResumesWhereItWas) {
  auto player = open({.seconds = 2.0, .frequency = 440.0, .amplitude = 0.5});
  ASSERT_TRUE(player);
  EXPECT_NEAR(player->duration(), 2.0, 1e-6);
  EXPECT_TRUE(testkit::rms(testkit::renderLoopback(4096)) < 1e-6) << "nothing plays before play";

  ASSERT_TRUE(player->play());
  auto heard = testkit::renderLoopback(kRate / 2);
  EXPECT_GT(testkit::toneLevel(heard, 440.0), 0.2);
  // Rendering half a second moves the position by 0.5 s, within 30 ms.
  EXPECT_NEAR(player->currentTime(), 0.5, 0.03);

  player->pause();
  EXPECT_FALSE(player->isPlaying());
  double at = player->currentTime();
  auto quiet = testkit::renderLoopback(kRate / 4);
  EXPECT_LT(testkit::rms(quiet, 512, quiet.size() / 2), 1e-4) << "paused music is silent";
  // The position must not move while paused, even though rendering went on.
  EXPECT_DOUBLE_EQ(player->currentTime(), at);

  ASSERT_TRUE(player->play());
  testkit::renderLoopback(kRate / 4);
  // Resuming adds the 0.25 s just rendered to the paused position.
  EXPECT_NEAR(player->currentTime(), at + 0.25, 0.03);

  // Stop keeps the position; play goes on from there.
  player->stop();
  EXPECT_FALSE(player->isPlaying());
  // Unlike reaching the end of the file, stop does not rewind.
  EXPECT_NEAR(player->currentTime(), at + 0.25, 0.03);
  player->setCurrentTime(1.5);
  EXPECT_NEAR(player->currentTime(), 1.5, 1e-3);
  ASSERT_TRUE(player->play());
  testkit::renderLoopback(kRate / 10);
  // 1.5 s plus the tenth of a second just rendered.
  EXPECT_NEAR(player->currentTime(), 1.6, 0.03);
  // Neither pause nor stop counts as finishing.
  EXPECT_EQ(recorder_.finished, 0);
}

TEST_F(AudioPlayerTest, VolumeScalesTheLevel) {
  auto player = open({.seconds = 1.0, .frequency = 440.0, .amplitude = 0.5});
  ASSERT_TRUE(player);
  player->play();
  double full = testkit::toneLevel(testkit::renderLoopback(8192), 440.0);
  player->setVolume(0.25f);
  testkit::renderLoopback(2048);  // let the gain change settle
  double quarter = testkit::toneLevel(testkit::renderLoopback(8192), 440.0);
  // The level falls by the same factor as the volume, because the earlier 2048-frame render keeps
  // the change out of the measured window.
  EXPECT_NEAR(quarter / full, 0.25, 0.03);
}

// n loops play n + 1 times; the finished callback comes once, only after the last loop, and only on
// the main loop.
TEST_F(AudioPlayerTest, LoopsTheGivenNumberOfTimesThenFinishesOnce) {
  auto player = open({.seconds = 0.25, .frequency = 440.0, .amplitude = 0.5});
  ASSERT_TRUE(player);
  // Two loops mean three plays of 0.25 s, 0.75 s in all.
  player->setNumberOfLoops(2);
  ASSERT_TRUE(player->play());

  auto first = testkit::renderLoopback(kRate * 7 / 10);  // 0.70 s: inside the third play
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(recorder_.finished, 0);
  // The window from 0.6 to 0.7 s lies inside the third play and must carry the tone.
  EXPECT_GT(testkit::rms(first, kRate * 6 / 10, kRate * 7 / 10), 0.1);

  auto rest = testkit::renderLoopback(kRate / 2);
  // rest starts at 0.70 s, so its first 20 ms end at 0.72 s, still inside the third play.
  EXPECT_GT(testkit::rms(rest, 0, kRate / 50), 0.1) << "the third play runs to 0.75 s";
  // From 0.1 s into rest, 0.80 s overall, everything must be silent.
  EXPECT_LT(testkit::rms(rest, kRate / 10, kRate / 2), 1e-4) << "and nothing after it";
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(recorder_.finished, 1);
  // After the last loop the position is back at the start.
  EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);
}

TEST_F(AudioPlayerTest, LoopsForEverWithMinusOne) {
  auto player = open({.seconds = 0.1, .frequency = 440.0, .amplitude = 0.5});
  ASSERT_TRUE(player);
  player->setNumberOfLoops(-1);
  ASSERT_TRUE(player->play());
  // The last tenth of two seconds must still sound, twenty plays in.
  auto out = testkit::renderLoopback(kRate * 2);  // twenty lengths of the file
  EXPECT_GT(testkit::rms(out, kRate * 19 / 10, kRate * 2), 0.1);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(recorder_.finished, 0);
  // Stopping is not finishing.
  player->stop();
  testkit::renderLoopback(4096);
  EXPECT_EQ(recorder_.finished, 0);
}

TEST_F(AudioPlayerTest, PlaysMp3) {
  auto player = open({.seconds = 1.0,
                      .frequency = 440.0,
                      .amplitude = 0.5,
                      .format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
                     "music.mp3");
  ASSERT_TRUE(player);
  ASSERT_TRUE(player->play());
  EXPECT_GT(testkit::toneLevel(testkit::renderLoopback(kRate / 2), 440.0), 0.2);
}

TEST_F(AudioPlayerTest, UnreadableFilesGiveAReason) {
  std::string text = folder_.file("notes.wav");
  FILE* f = fopen(text.c_str(), "w");
  fputs("not a sound", f);
  fclose(f);
  std::string fiveChannels = testkit::writeTone(folder_.file("five.wav"), {.channels = 5});
  // An empty path, a missing file, text named .wav and a five-channel file must each fail with a
  // non-empty reason.
  for (const std::string& path : {std::string(), folder_.file("missing.mp3"), text, fiveChannels}) {
    std::string error;
    EXPECT_FALSE(ioskit::AudioPlayer::createWithContentsOfFile(path, &error)) << path;
    EXPECT_FALSE(error.empty()) << path;
  }
}

TEST_F(AudioPlayerTest, EmptyFileDoesNotPlayEvenWhenLoopingForEver) {
  auto player = open({.seconds = 0.0}, "empty.wav");
  ASSERT_TRUE(player);
  player->setNumberOfLoops(-1);
  // A zero-length file refuses to play rather than looping forever over nothing.
  EXPECT_FALSE(player->play());
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(AudioPlayerTest, InterruptionPausesAndReportsOnTheMainLoop) {
  auto playing = open({.seconds = 2.0, .frequency = 440.0}, "a.wav");
  Recorder idleRecorder;
  auto idle = open({.seconds = 2.0, .frequency = 440.0}, "b.wav");
  ASSERT_TRUE(playing && idle);
  idle->setDelegate(&idleRecorder);
  playing->play();
  testkit::renderLoopback(4096);

  // The interruption pauses the playing player at once, but its callback is only posted.
  ioskit::AudioSession::shared().simulateInterruptionBegin();
  EXPECT_FALSE(playing->isPlaying());
  EXPECT_EQ(recorder_.begins, 0) << "callbacks wait for the main loop";
  ioskit::RunLoop::main().runPosted();
  EXPECT_EQ(recorder_.begins, 1);
  EXPECT_EQ(idleRecorder.begins, 0) << "a player that was not playing is not interrupted";

  ioskit::AudioSession::shared().simulateInterruptionEnd();
  ioskit::RunLoop::main().runPosted();
  EXPECT_EQ(recorder_.ends, 1);
  EXPECT_EQ(idleRecorder.ends, 0);
  EXPECT_FALSE(playing->isPlaying()) << "the delegate decides whether to play again";
}

TEST_F(AudioPlayerTest, CallbackOfAPlayerDestroyedMeanwhileIsDropped) {
  auto gone = open({.seconds = 0.05, .frequency = 440.0}, "gone.wav");
  Recorder keptRecorder;
  auto kept = open({.seconds = 0.05, .frequency = 440.0}, "kept.wav");
  ASSERT_TRUE(gone && kept);
  kept->setDelegate(&keptRecorder);
  gone->play();
  kept->play();
  // Both reach their end; their callbacks are queued but not yet run.
  for (int i = 0; i < 8; ++i) {
    ioskit::AudioPlayer::serviceAll();
    std::vector<float> out(2048);
    ioskit::AudioDevice::renderLoopback(out.data(), 1024);
  }
  ioskit::AudioPlayer::serviceAll();
  // gone is destroyed while its finish callback is queued. Running the queue must drop that
  // callback and still deliver kept's.
  gone.reset();
  ioskit::RunLoop::main().runPosted();
  EXPECT_EQ(keptRecorder.finished, 1);
  EXPECT_EQ(recorder_.finished, 0);
}

// Once a player plays, keeping its stream fed (decoding into the buffers the device has played and queueing
// them again, as the streamer does a hundred times a second) allocates nothing of the program's own.
TEST_F(AudioPlayerTest, FeedingAPlayingStreamAllocatesNothing) {
  if (!support::AllocationProbe::available()) GTEST_SKIP() << "no allocation hooks in this build";
  auto player = open({.seconds = 6.0, .frequency = 440.0, .amplitude = 0.5});
  ASSERT_TRUE(player);
  ASSERT_TRUE(player->play());
  std::vector<float> out(2 * 2048);
  auto feed = [&] {
    ioskit::AudioDevice::renderLoopback(out.data(), 2048);
    ioskit::AudioPlayer::serviceAll();
  };
  // Warm-up rounds before the probe starts, so first-use allocations fall outside the measured
  // window.
  for (int i = 0; i < 8; ++i) feed();
  support::AllocationProbe probe(true);
  // Some 60 buffers go through the queue.
  for (int i = 0; i < 120; ++i) feed();
  probe.stop();
  EXPECT_EQ(probe.programAllocations(), 0u) << "allocated at:\n" << probe.programSites();
  EXPECT_TRUE(player->isPlaying());
}

}  // namespace
