#pragma once

#include <cstddef>
#include <string>

namespace support {

// Watches the heap while the probe lives, on every thread.
//
// By default it records the largest single block the process allocates: a reader that refuses a hostile
// size must do so before reserving memory for it; a test holds a probe around the read and compares the
// largest block with what the input could justify.
//
// With callers counted, it also puts every allocation the probe's own thread makes down to whose code
// asked for it (AllocationCaller): the program's own (the engine, the game, the test) or the GL driver's.
// A test of steady frames holds such a probe around them on the thread that draws them and expects nothing
// of the program's; other threads (the music streamer's, the driver's rasterisers) run on their own clocks
// and are left out, so that the count does not depend on the machine's load. Counting callers walks the
// stack of every allocation: keep the probe around a few frames only.
//
// The record comes from the address sanitizer's allocation hooks; in a build without them the probe is
// not available and every figure stays 0.
class AllocationProbe {
 public:
  explicit AllocationProbe(bool countCallers = false);
  ~AllocationProbe();
  AllocationProbe(const AllocationProbe&) = delete;
  AllocationProbe& operator=(const AllocationProbe&) = delete;

  static bool available();
  // Stops watching (the destructor does too); what was seen stays readable.
  void stop();
  size_t largest() const;

  // With callers counted: allocations by the program's own code, and by the GL driver.
  size_t programAllocations() const;
  size_t driverAllocations() const;
  // The program's call sites that allocated (a few), as "file+0xOFFSET" for addr2line, one a line.
  std::string programSites() const;
};

}  // namespace support
