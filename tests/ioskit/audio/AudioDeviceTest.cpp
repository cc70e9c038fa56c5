// The shared output device made ahead of its first use (ALSOFT_DRIVERS=null gives a device without sound
// hardware). Each test leaves the device closed, as the other suites of this program expect to find it.
#include "ioskit/audio/AudioDevice.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using ioskit::AudioDevice;

TEST(AudioDeviceTest, APreparedDeviceAndItsContextsGoToTheFirstUsersAndCloseWithTheLast) {
  AudioDevice::prepareInBackground(2);
  ALCdevice* device = AudioDevice::acquire();
  ASSERT_NE(device, nullptr) << "no null output device: is ALSOFT_DRIVERS=null set?";
  EXPECT_EQ(AudioDevice::acquire(), device);
  // A second preparation while the device is open changes nothing.
  AudioDevice::prepareInBackground(2);

  // Two made ahead, then made on demand: all on the shared device, each its own.
  std::set<ALCcontext*> contexts;
  for (int i = 0; i < 3; ++i) {
    ALCcontext* context = AudioDevice::createContext(device);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(alcGetContextsDevice(context), device);
    contexts.insert(context);
  }
  EXPECT_EQ(contexts.size(), 3u);
  // Each plays on its own: a source made in one is unknown to another.
  auto it = contexts.begin();
  ALCcontext* first = *it++;
  ALCcontext* second = *it;
  ASSERT_TRUE(alcMakeContextCurrent(first));
  ALuint source = 0;
  alGenSources(1, &source);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
  EXPECT_TRUE(alIsSource(source));
  ASSERT_TRUE(alcMakeContextCurrent(second));
  EXPECT_FALSE(alIsSource(source));
  alcMakeContextCurrent(first);
  alDeleteSources(1, &source);
  alcMakeContextCurrent(nullptr);
  for (ALCcontext* context : contexts) alcDestroyContext(context);
  AudioDevice::release(device);
  AudioDevice::release(device);

  // Closed with its last user: the next preparation opens the device again and leaves nothing behind
  // that a loopback device would collide with once it is given back.
  AudioDevice::prepareInBackground(1);
  AudioDevice::waitForPreparation();
  EXPECT_FALSE(AudioDevice::installLoopback(48000)) << "a prepared device is open";
  ALCdevice* again = AudioDevice::acquire();
  ASSERT_NE(again, nullptr);
  AudioDevice::release(again);
  ASSERT_TRUE(AudioDevice::installLoopback(48000));
  AudioDevice::uninstallLoopback();
}

// Making a context costs tens of milliseconds: one that a player has emptied serves the next player, a few
// are kept, and they close with the device.
TEST(AudioDeviceTest, ContextsGivenBackServeTheNextUsersAndCloseWithTheDevice) {
  ALCdevice* device = AudioDevice::acquire();
  ASSERT_NE(device, nullptr) << "no null output device: is ALSOFT_DRIVERS=null set?";
  std::vector<ALCcontext*> made;
  for (size_t i = 0; i <= AudioDevice::kKeptContexts; ++i) {
    made.push_back(AudioDevice::createContext(device));
    ASSERT_NE(made.back(), nullptr);
  }
  for (ALCcontext* context : made) AudioDevice::giveBackContext(device, context);  // the last one is not kept

  std::set<ALCcontext*> again;
  for (size_t i = 0; i < AudioDevice::kKeptContexts; ++i) again.insert(AudioDevice::createContext(device));
  EXPECT_EQ(again, std::set<ALCcontext*>(made.begin(), made.begin() + AudioDevice::kKeptContexts));
  for (ALCcontext* context : again) {
    EXPECT_EQ(alcGetContextsDevice(context), device);
    AudioDevice::giveBackContext(device, context);
  }

  // The last user's release closes the device with the contexts it kept: a loopback device can take its
  // place.
  AudioDevice::release(device);
  ASSERT_TRUE(AudioDevice::installLoopback(48000));
  AudioDevice::uninstallLoopback();
}

TEST(AudioDeviceTest, NothingIsPreparedWhenNoDeviceMayOpen) {
  AudioDevice::simulateNoDevice(true);
  AudioDevice::prepareInBackground(2);
  AudioDevice::waitForPreparation();
  EXPECT_EQ(AudioDevice::acquire(), nullptr);
  AudioDevice::simulateNoDevice(false);
  // Nothing was opened behind the refusal: a loopback device can still be installed.
  ASSERT_TRUE(AudioDevice::installLoopback(48000));
  AudioDevice::uninstallLoopback();
}

}  // namespace
