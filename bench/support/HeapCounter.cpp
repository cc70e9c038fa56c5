#include "bench/support/HeapCounter.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include "tests/support/AllocationCaller.h"

// The C library's allocator under its own names: the forwarders below hand every call to it unchanged.
extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* pointer);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
}

namespace {

enum Op { kAllocation = 0, kFree = 1, kBytes = 2 };

std::atomic<bool> counting{false};
// Set while a thread is inside the counter itself: the unwinder and the loader may allocate.
thread_local bool inside = false;

// The program's own call sites that allocated.
struct Site {
  std::atomic<uintptr_t> offset{0};
  std::atomic<int64_t> count{0};
};
constexpr int kSites = 512;
Site sites[kSites];
std::atomic<int64_t> lostSites{0};

std::atomic<int64_t> tallies[3][3] = {};  // by support::AllocationCaller::Kind, by Op

void noteSite(uintptr_t offset) {
  for (Site& site : sites) {
    uintptr_t seen = site.offset.load(std::memory_order_relaxed);
    if (seen == 0 && site.offset.compare_exchange_strong(seen, offset)) seen = offset;
    if (seen == offset) {
      site.count.fetch_add(1, std::memory_order_relaxed);
      return;
    }
  }
  lostSites.fetch_add(1, std::memory_order_relaxed);
}

// Puts one call down to its caller. Frame 0 is this function and frame 1 the forwarder: the stack that
// counts starts at frame 2.
[[gnu::noinline]] void note(Op op, size_t bytes) {
  if (inside) return;
  inside = true;
  void* frames[40];
  const int depth = backtrace(frames, 40);
  const support::AllocationCaller caller = support::allocationCaller(frames + 2, depth > 2 ? depth - 2 : 0);
  auto& tally = tallies[caller.kind];
  tally[op].fetch_add(1, std::memory_order_relaxed);
  tally[kBytes].fetch_add(static_cast<int64_t>(bytes), std::memory_order_relaxed);
  if (caller.kind == support::AllocationCaller::Program && op == kAllocation) noteSite(caller.programOffset);
  inside = false;
}

// Always inlined, in any build: note() expects the forwarder right below it on the stack, and a frame of
// count() between them would put every call (the GL driver's too) down to the forwarder in the program.
[[gnu::always_inline]] inline void count(Op op, size_t bytes = 0) {
  if (counting.load(std::memory_order_relaxed)) note(op, bytes);
}

}  // namespace

extern "C" {

[[gnu::noinline]] void* malloc(size_t size) {
  count(kAllocation, size);
  return __libc_malloc(size);
}

[[gnu::noinline]] void free(void* pointer) {
  if (pointer) count(kFree);
  __libc_free(pointer);
}

[[gnu::noinline]] void* calloc(size_t n, size_t size) {
  count(kAllocation, n * size);
  return __libc_calloc(n, size);
}

[[gnu::noinline]] void* realloc(void* pointer, size_t size) {
  // Growing or moving a block is one allocation and one free; realloc(p, 0) a free alone.
  if (size > 0) count(kAllocation, size);
  if (pointer) count(kFree);
  return __libc_realloc(pointer, size);
}

[[gnu::noinline]] void* memalign(size_t alignment, size_t size) {
  count(kAllocation, size);
  return __libc_memalign(alignment, size);
}

[[gnu::noinline]] void* aligned_alloc(size_t alignment, size_t size) {
  count(kAllocation, size);
  return __libc_memalign(alignment, size);
}

[[gnu::noinline]] int posix_memalign(void** result, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  count(kAllocation, size);
  void* block = __libc_memalign(alignment, size);
  if (!block) return ENOMEM;
  *result = block;
  return 0;
}

[[gnu::noinline]] void* valloc(size_t size) {
  count(kAllocation, size);
  return __libc_valloc(size);
}

[[gnu::noinline]] void* pvalloc(size_t size) {
  count(kAllocation, size);
  return __libc_pvalloc(size);
}

}  // extern "C"

namespace benchheap {

void start() {
  counting = false;
  // The first unwind loads the unwinder, which allocates: done here, before anything is counted.
  void* frames[4];
  backtrace(frames, 4);
  for (auto& kind : tallies)
    for (auto& op : kind) op = 0;
  for (Site& site : sites) {
    site.offset = 0;
    site.count = 0;
  }
  lostSites = 0;
  counting = true;
}

Counts stop() {
  counting = false;
  Counts counts;
  Tally* tally[3] = {&counts.ours, &counts.driver, &counts.other};
  for (int k = 0; k < 3; ++k) *tally[k] = {tallies[k][kAllocation], tallies[k][kFree], tallies[k][kBytes]};
  Dl_info info{};
  std::string program =
      dladdr(reinterpret_cast<void*>(&start), &info) && info.dli_fname ? info.dli_fname : "?";
  program = program.substr(program.find_last_of('/') + 1);
  for (const Site& site : sites) {
    if (site.count == 0) continue;
    char text[96];
    std::snprintf(text, sizeof text, "%s+0x%lx", program.c_str(), static_cast<unsigned long>(site.offset));
    counts.ourSites.push_back({text, site.count});
  }
  if (lostSites > 0) counts.ourSites.push_back({"(sites beyond the table)", lostSites});
  std::sort(counts.ourSites.begin(), counts.ourSites.end(),
            [](const auto& a, const auto& b) { return a.second > b.second; });
  return counts;
}

std::string perFrame(const Counts& counts, int64_t frames) {
  const double n = frames > 0 ? static_cast<double>(frames) : 1;
  char text[256];
  std::snprintf(
      text, sizeof text,
      "ours_allocs=%.2f ours_frees=%.2f ours_kb=%.1f driver_allocs=%.2f driver_frees=%.2f driver_kb=%.1f "
      "other_allocs=%.2f other_frees=%.2f other_kb=%.1f",
      static_cast<double>(counts.ours.allocations) / n, static_cast<double>(counts.ours.frees) / n,
      static_cast<double>(counts.ours.bytes) / n / 1024, static_cast<double>(counts.driver.allocations) / n,
      static_cast<double>(counts.driver.frees) / n, static_cast<double>(counts.driver.bytes) / n / 1024,
      static_cast<double>(counts.other.allocations) / n, static_cast<double>(counts.other.frees) / n,
      static_cast<double>(counts.other.bytes) / n / 1024);
  return text;
}

}  // namespace benchheap
