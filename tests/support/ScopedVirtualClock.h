#pragma once

namespace support {

// Makes the platform clock virtual for the life of the object, so that time moves only when the test
// advances it, then puts back the clock that was there before. A fixture keeps one as a member: it is
// virtual before SetUp and restored after TearDown.
class ScopedVirtualClock {
 public:
  ScopedVirtualClock();
  ~ScopedVirtualClock();
  ScopedVirtualClock(const ScopedVirtualClock&) = delete;
  ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;

 private:
  bool wasVirtual_;
};

}  // namespace support
