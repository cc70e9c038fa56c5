#pragma once

#include <cstdint>

namespace ioskit {

// The one clock of the platform, in seconds. Real (monotonic, from the first reading) with the sdl backend;
// virtual with the headless backend, where time moves only by whole display refreshes and explicit advances,
// so that runs repeat exactly.
class Clock {
 public:
  static constexpr int kRefreshRate = 60;
  static constexpr double kRefreshInterval = 1.0 / kRefreshRate;

  static double now();
  static bool isVirtual();
  static void setVirtual(bool isVirtual);

  // Virtual clock only (ignored and logged otherwise): one display refresh, or an arbitrary step.
  static void advanceRefresh();
  static void advance(double seconds);
};

}  // namespace ioskit
