#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ioskit/RunLoop.h"
#include "ioskit/audio/AudioPlayer.h"
#include "tests/support/AudioTestKit.h"
#include "tests/support/TempFolder.h"

namespace {

struct Finish : ioskit::AudioPlayerDelegate {
  int finished = 0;
  void audioPlayerDidFinishPlaying(ioskit::AudioPlayer*, bool) override { ++finished; }
};

// On the default device (the null driver under ctest) streaming runs on its own thread, as in the game:
// a short file plays through its loops and its end reaches the run loop.
TEST(AudioStreamingTest, StreamerThreadPlaysToTheEndOnTheDefaultDevice) {
  support::TempFolder folder;
  std::string path = testkit::writeTone(folder.file("short.wav"), {.seconds = 0.1});
  std::string error;
  auto player = ioskit::AudioPlayer::createWithContentsOfFile(path, &error);
  ASSERT_TRUE(player) << error;
  Finish finish;
  player->setDelegate(&finish);
  player->setNumberOfLoops(1);
  ioskit::RunLoop::main().reset();
  ASSERT_TRUE(player->play());
  // Real time: 0.2 s of sound, played by two threads that a busy machine may run late; only a player that
  // has not finished after a minute is stuck.
  for (int i = 0; i < 6000 && finish.finished == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ioskit::RunLoop::main().runPosted();
  }
  EXPECT_EQ(finish.finished, 1);
  EXPECT_FALSE(player->isPlaying());
}

}  // namespace
