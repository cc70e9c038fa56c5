#include "ioskit/audio/AudioDevice.h"

#include <AL/alext.h>
#include <dlfcn.h>

#include <condition_variable>
#include <cstdarg>
#include <mutex>
#include <thread>
#include <vector>

#include "ioskit/Log.h"

namespace ioskit {

namespace {

struct DeviceState {
  std::mutex mutex;
  ALCdevice* device = nullptr;
  int users = 0;
  bool loopback = false;
  bool noDevice = false;
  // The default device could not be opened: it is not tried again in this process.
  bool openFailed = false;
  bool failureReported = false;
  int frequency = 44100;
  ALCint attributes[8] = {0};
  // A loopback device has no output format until a context is created on it, and rendering it
  // before then is undefined: this context sets the format and stays for the device's life.
  ALCcontext* keeper = nullptr;
  // A preparation: whether it runs, and what it made (the device is taken over by the first acquire).
  bool preparing = false;
  std::condition_variable preparationEnded;
  ALCdevice* preparedDevice = nullptr;
  // Unused contexts of the shared device, made ahead or given back.
  std::vector<ALCcontext*> prepared;
};

DeviceState& deviceState() {
  static DeviceState* s = new DeviceState;
  return *s;
}

// ALSA, which the sound library drives on Linux, writes its own errors to standard error when it finds no
// sound card (eight lines for one attempt to open the default device). Its handler for the calling thread
// keeps them out of the log for the attempt: the missing device is said once, in our own words. Where ALSA
// is not installed there is nothing to keep out.
class QuietAlsa {
 public:
  QuietAlsa() {
    if (SetLocalHandler set = setLocalHandler()) previous_ = set(&ignore);
  }
  ~QuietAlsa() {
    if (SetLocalHandler set = setLocalHandler()) set(previous_);
  }
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

 private:
  using LocalHandler = void (*)(const char*, int, const char*, int, const char*, va_list);
  using SetLocalHandler = LocalHandler (*)(LocalHandler);

  static void ignore(const char*, int, const char*, int, const char*, va_list) {}
  static SetLocalHandler setLocalHandler() {
    // The library the sound library loads itself; kept loaded for the process.
    static const SetLocalHandler set = [] {
      void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
      return alsa ? reinterpret_cast<SetLocalHandler>(dlsym(alsa, "snd_lib_error_set_local")) : nullptr;
    }();
    return set;
  }

  LocalHandler previous_ = nullptr;
};

ALCdevice* openDefaultDevice() {
  QuietAlsa quiet;
  return alcOpenDevice(nullptr);
}

// Makes an opened output device the shared one; the mutex is held.
void takeDeviceLocked(DeviceState& s, ALCdevice* device) {
  s.device = device;
  s.loopback = false;
  ALCint freq = 0;
  alcGetIntegerv(s.device, ALC_FREQUENCY, 1, &freq);
  if (freq > 0) s.frequency = freq;
}

// Closes the shared device with the contexts kept on it (those given back, and a loopback device's keeper);
// the mutex is held.
void closeDeviceLocked(DeviceState& s) {
  for (ALCcontext* context : s.prepared) alcDestroyContext(context);
  s.prepared.clear();
  if (s.keeper) alcDestroyContext(s.keeper);
  s.keeper = nullptr;
  alcCloseDevice(s.device);
  s.device = nullptr;
  s.loopback = false;
}

}  // namespace

ALCdevice* AudioDevice::acquire() {
  waitForPreparation();
  DeviceState& s = deviceState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.noDevice) return nullptr;
  if (!s.device) {
    // One attempt per process: every player and engine asks, and each screen that plays music asks again.
    ALCdevice* device = s.preparedDevice;
    if (!device && !s.openFailed) device = openDefaultDevice();
    s.preparedDevice = nullptr;
    if (!device) {
      s.openFailed = true;
      // The player hears of it once, and the game runs silent.
      if (!s.failureReported) ioskit::log("audio: no output device could be opened; playing without sound");
      s.failureReported = true;
      return nullptr;
    }
    takeDeviceLocked(s, device);
  }
  ++s.users;
  return s.device;
}

void AudioDevice::release(ALCdevice* device) {
  if (!device) return;
  DeviceState& s = deviceState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (device != s.device || s.users == 0) return;
  if (--s.users == 0 && !s.loopback) closeDeviceLocked(s);
}

const ALCint* AudioDevice::contextAttributes() {
  DeviceState& s = deviceState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.loopback ? s.attributes : nullptr;
}

ALCcontext* AudioDevice::createContext(ALCdevice* device) {
  if (!device) return nullptr;
  DeviceState& s = deviceState();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (device == s.device && !s.prepared.empty()) {
      ALCcontext* context = s.prepared.back();
      s.prepared.pop_back();
      return context;
    }
  }
  return alcCreateContext(device, contextAttributes());
}

void AudioDevice::giveBackContext(ALCdevice* device, ALCcontext* context) {
  if (!context) return;
  DeviceState& s = deviceState();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (device && device == s.device && s.prepared.size() < kKeptContexts) {
      s.prepared.push_back(context);
      return;
    }
  }
  alcDestroyContext(context);
}

void AudioDevice::prepareInBackground(int contexts) {
  DeviceState& s = deviceState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.device || s.noDevice || s.openFailed || s.preparing || s.preparedDevice) return;
  s.preparing = true;
  std::thread([&s, contexts] {
    // A missing device is not reported here: the first acquire says so, without trying again.
    ALCdevice* device = openDefaultDevice();
    std::vector<ALCcontext*> made;
    for (int i = 0; device && i < contexts; ++i) {
      if (ALCcontext* context = alcCreateContext(device, nullptr)) made.push_back(context);
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    s.openFailed = !device;
    s.preparedDevice = device;
    s.prepared = std::move(made);
    s.preparing = false;
    s.preparationEnded.notify_all();
  }).detach();
}

void AudioDevice::waitForPreparation() {
  DeviceState& s = deviceState();
  std::unique_lock<std::mutex> lock(s.mutex);
  s.preparationEnded.wait(lock, [&s] { return !s.preparing; });
}

bool AudioDevice::installLoopback(int frequency) {
  waitForPreparation();
  DeviceState& s = deviceState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.device || s.preparedDevice) return s.loopback && s.frequency == frequency;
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
    closeDeviceLocked(s);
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
  closeDeviceLocked(s);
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
