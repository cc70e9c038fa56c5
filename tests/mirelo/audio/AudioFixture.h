#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ioskit/Clock.h"
#include "ioskit/RunLoop.h"
#include "ioskit/audio/AudioDevice.h"
#include "ioskit/audio/AudioPlayer.h"
#include "ioskit/audio/AudioSession.h"
#include "mirelo/audio/ios/SHAudioManager.h"
#include "mirelo/audio/ios/SimpleAudioEngine.h"
#include "tests/support/AudioTestKit.h"
#include "tests/support/TempFolder.h"

// Every case renders a loopback device by hand and steps music streams itself; the session starts
// fresh and whatever sound singletons a case made are torn down after it.
class LoopbackAudioTest : public ::testing::Test {
 protected:
  static constexpr int kRate = 44100;

  static void SetUpTestSuite() {
    ioskit::AudioPlayer::setAutomaticStreaming(false);
    ASSERT_TRUE(ioskit::AudioDevice::installLoopback(kRate));
  }
  static void TearDownTestSuite() {
    ioskit::AudioDevice::uninstallLoopback();
    ioskit::AudioPlayer::setAutomaticStreaming(true);
  }
  void SetUp() override {
    ioskit::RunLoop::main().reset();
    ioskit::AudioSession::shared().reset();
  }
  void TearDown() override {
    mirelo::SimpleAudioEngine::end();
    mirelo::SHAudioManager::end();
    ioskit::RunLoop::main().reset();
    ioskit::AudioSession::shared().reset();
    ioskit::AudioDevice::simulateNoDevice(false);
  }
  std::string tone(const std::string& name, const testkit::Tone& t) {
    std::string path = testkit::writeTone(folder_.file(name), t);
    EXPECT_FALSE(path.empty()) << name;
    return path;
  }

  support::TempFolder folder_;
};
