#include "ioskit/Clock.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ioskit/Log.h"

namespace ioskit {
namespace {

struct ClockState {
  bool isVirtual;
  // Refreshes are counted, not summed, so that refresh n is exactly n / 60 s with no drift.
  int64_t refreshes = 0;
  double extra = 0;
  std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();

  ClockState() {
    const char* backend = std::getenv("IOSKIT_BACKEND");
    isVirtual = backend && std::strcmp(backend, "headless") == 0;
  }
};

ClockState& state() {
  static ClockState s;
  return s;
}

}  // namespace

double Clock::now() {
  ClockState& s = state();
  if (s.isVirtual) return static_cast<double>(s.refreshes) / kRefreshRate + s.extra;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - s.origin).count();
}

bool Clock::isVirtual() {
  return state().isVirtual;
}

void Clock::setVirtual(bool isVirtual) {
  ClockState& s = state();
  if (s.isVirtual == isVirtual) return;
  // Switching keeps time monotonic: the new clock starts where the old one stood.
  double t = now();
  s.isVirtual = isVirtual;
  if (isVirtual) {
    s.refreshes = 0;
    s.extra = t;
  } else {
    s.origin =
        std::chrono::steady_clock::now() -
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(t));
  }
}

void Clock::advanceRefresh() {
  if (!isVirtual()) {
    log("Clock: advancing a real clock is ignored");
    return;
  }
  ++state().refreshes;
}

void Clock::advance(double seconds) {
  if (!isVirtual() || !std::isfinite(seconds) || seconds < 0) {
    log("Clock: advance by %g s ignored (real clock or not a forward step)", seconds);
    return;
  }
  state().extra += seconds;
}

}  // namespace ioskit
