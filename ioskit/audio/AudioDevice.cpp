#include "ioskit/audio/AudioDevice.h"

#include <AL/alext.h>

#include <mutex>

#include "ioskit/Log.h"

namespace ioskit {

namespace {

struct DeviceState {
  std::mutex mutex;
  ALCdevice* device = nullptr;
  int users = 0;
  bool loopback = false;
  bool noDevice = false;
  bool failureReported = false;
  int frequency = 44100;
  ALCint attributes[8] = {0};
  // A loopback device has no output format until a context is created on it, and rendering it
  // before then is undefined: this context sets the format and stays for the device's life.
  ALCcontext* keeper = nullptr;
};

DeviceState& deviceState() {
  static DeviceState* s = new DeviceState;
  return *s;
}

}  // namespace

ALCdevice* AudioDevice::acquire() {
  DeviceState& s = deviceState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.noDevice) return nullptr;
  if (!s.device) {
    s.device = alcOpenDevice(nullptr);
    if (!s.device) {
      // Every player and engine asks; the player hears of it once, and the game runs silent.
      if (!s.failureReported) ioskit::log("audio: no output device could be opened; playing without sound");
      s.failureReported = true;
      return nullptr;
    }
    s.loopback = false;
    ALCint freq = 0;
    alcGetIntegerv(s.device, ALC_FREQUENCY, 1, &freq);
    if (freq > 0) s.frequency = freq;
  }
  ++s.users;
  return s.device;
}

void AudioDevice::release(ALCdevice* device) {
  if (!device) return;
  DeviceState& s = deviceState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (device != s.device || s.users == 0) return;
  if (--s.users == 0 && !s.loopback) {
    alcCloseDevice(s.device);
    s.device = nullptr;
  }
}

const ALCint* AudioDevice::contextAttributes() {
  DeviceState& s = deviceState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.loopback ? s.attributes : nullptr;
}

bool AudioDevice::installLoopback(int frequency) {
  DeviceState& s = deviceState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.device) return s.loopback && s.frequency == frequency;
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
  auto open =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  if (!open) return false;
  s.device = open(nullptr);
  if (!s.device) return false;
  s.loopback = true;
  s.frequency = frequency;
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                          ALC_STEREO_SOFT,
                          ALC_FORMAT_TYPE_SOFT,
                          ALC_FLOAT_SOFT,
                          ALC_FREQUENCY,
                          frequency,
                          0,
                          0};
  for (int i = 0; i < 8; ++i) s.attributes[i] = attrs[i];
  s.keeper = alcCreateContext(s.device, s.attributes);
  if (!s.keeper) {
    alcCloseDevice(s.device);
    s.device = nullptr;
    s.loopback = false;
    return false;
  }
  return true;
}

void AudioDevice::simulateNoDevice(bool noDevice) {
  DeviceState& s = deviceState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.noDevice = noDevice;
}

bool AudioDevice::renderLoopback(float* out, int frames) {
  DeviceState& s = deviceState();
  ALCdevice* device;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.device || !s.loopback) return false;
    device = s.device;
  }
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device, "alcRenderSamplesSOFT"));
  if (!render) return false;
  render(device, out, frames);
  return true;
}

void AudioDevice::uninstallLoopback() {
  DeviceState& s = deviceState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.device || !s.loopback || s.users != 0) return;
  alcDestroyContext(s.keeper);
  s.keeper = nullptr;
  alcCloseDevice(s.device);
  s.device = nullptr;
  s.loopback = false;
}

int AudioDevice::frequency() {
  DeviceState& s = deviceState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.frequency;
}

bool setThreadContext(ALCcontext* context) {
  static auto fn =
      reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
  if (!fn) return false;
  return fn(context) == ALC_TRUE;
}

ALCcontext* threadContext() {
  static auto fn =
      reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
  return fn ? fn() : nullptr;
}

}  // namespace ioskit
