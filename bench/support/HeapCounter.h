#pragma once

// Counts the heap allocations and frees a program makes between two marks, on every thread, and who made
// them. Linking this file into a benchmark replaces the C allocator's entry points (malloc, free, calloc,
// realloc and the aligned forms) for the whole process with thin forwarders to the C library's own
// allocator, so the heap behaves exactly as without it; outside the marks a forwarder costs one relaxed
// load. C++ allocations arrive here through the standard library's operator new.
//
// Each call is put down to the code that asked for it (support::AllocationCaller): ours (the program
// itself: the engine, the game and the benchmark are linked into it), the GL driver's, or another
// library's (the window system, the sound library).
// Only for benchmarks: the engine itself never counts its allocations.

#include <cstdint>
#include <string>
#include <vector>

namespace benchheap {

struct Tally {
  int64_t allocations = 0;
  int64_t frees = 0;
  int64_t bytes = 0;  // allocated
};

struct Counts {
  Tally ours, driver, other;
  // The program's own call sites that allocated, as "file+0xOFFSET" (for addr2line -e FILE) and a count.
  std::vector<std::pair<std::string, int64_t>> ourSites;
};

// Starts counting (and forgets what an earlier start counted).
void start();
// Stops counting and returns what was counted since start.
Counts stop();

// One line for a benchmark's report: allocations, frees and kilobytes allocated per frame, by whose code.
std::string perFrame(const Counts& counts, int64_t frames);

}  // namespace benchheap
