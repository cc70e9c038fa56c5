#pragma once

// The clocks the benchmarks read, in milliseconds: wall time on the monotonic clock (the one the platform
// layer stamps its first-frame line with), and the CPU time of the calling thread or of the whole process.
// Nothing of the engine, so that the plain window program can use it too.

#include <time.h>

namespace benchclock {

inline double ms(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
inline double monotonicMs() {
  return ms(CLOCK_MONOTONIC);
}
inline double threadCpuMs() {
  return ms(CLOCK_THREAD_CPUTIME_ID);
}
inline double processCpuMs() {
  return ms(CLOCK_PROCESS_CPUTIME_ID);
}

}  // namespace benchclock
