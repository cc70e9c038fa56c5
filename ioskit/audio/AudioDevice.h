#pragma once

#include <AL/alc.h>

#include <cstddef>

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
  // A context on the device that no one uses: one made ahead by prepareInBackground or given back while any
  // is left, else one made now with the device's attributes. Null when none can be made.
  static ALCcontext* createContext(ALCdevice* device);
  // Takes back a context of the device that its user has emptied (every source and buffer it made
  // deleted): the next createContext hands it out again instead of making one. Up to kKeptContexts are
  // kept; the rest, and those of another device, are destroyed.
  static void giveBackContext(ALCdevice* device, ALCcontext* context);
  static constexpr size_t kKeptContexts = 2;

  // Opens the default device and makes `contexts` contexts on it on a thread of its own, while the
  // application launches: making a context costs tens of milliseconds, which the first sound would
  // otherwise add to the launch. Nothing happens when a device is open, installed or being prepared, or
  // acquire is told to fail. acquire and installLoopback wait for a preparation to end; a device that
  // no one acquires stays open, with its contexts, until the process ends.
  static void prepareInBackground(int contexts);
  // Waits until a preparation has ended (nothing when none runs).
  static void waitForPreparation();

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
