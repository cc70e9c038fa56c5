#pragma once

#include <cstddef>

namespace support {

// Records the largest single block the process allocates while the probe lives, on any thread. A reader
// that refuses a hostile size must do so before reserving memory for it; a test holds a probe around the
// read and compares the largest block with what the input could justify.
//
// The record comes from the address sanitizer's allocation hooks; in a build without them the probe is
// not available and largest() stays 0.
class AllocationProbe {
 public:
  AllocationProbe();
  ~AllocationProbe();
  AllocationProbe(const AllocationProbe&) = delete;
  AllocationProbe& operator=(const AllocationProbe&) = delete;

  static bool available();
  size_t largest() const;
};

}  // namespace support
