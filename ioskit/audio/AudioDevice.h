#pragma once

#include <AL/alc.h>

namespace ioskit {

// The one output device that effects and music share, so the two mix on the same hardware while each
// keeps its own OpenAL context. Normally the default device; tests install a loopback device instead
// and render its output themselves.
class AudioDevice {
 public:
  // Opens the device on first use (or returns the installed one) and counts the user; null when no
  // device can be opened (logged once per process: the program then runs silent).
  static ALCdevice* acquire();
  // Gives back one use; the device is closed when the last user leaves (an installed device stays).
  static void release(ALCdevice* device);
  // Attributes every context on the device must be created with (null for an ordinary device).
  static const ALCint* contextAttributes();

  // Tests: opens a loopback device rendering stereo 32-bit float at `frequency` and makes it the
  // shared device. Returns false when the loopback extension is missing.
  static bool installLoopback(int frequency);
  // Tests: makes acquire fail as if no device were present (true) or behave normally (false).
  static void simulateNoDevice(bool noDevice);
  // Tests: renders `frames` stereo float frames of the loopback device into `out` (2 x frames floats).
  static bool renderLoopback(float* out, int frames);
  // Tests: closes the loopback device once every user has released it.
  static void uninstallLoopback();
  static int frequency();
};

// Makes `context` current for OpenAL calls of this thread only, without disturbing the context that
// is current for the rest of the process; null returns the thread to the process-wide context.
bool setThreadContext(ALCcontext* context);
// The context set for this thread only (null when the thread uses the process-wide one).
ALCcontext* threadContext();

}  // namespace ioskit
