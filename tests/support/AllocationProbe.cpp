#include "tests/support/AllocationProbe.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unwind.h>

#include <atomic>
#include <cstdio>

#include "tests/support/AllocationCaller.h"

// Part of the sanitizer runtimes; declared weak so that a build without them still links.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*))
    __attribute__((weak));

namespace support {

namespace {

std::atomic<bool> armed{false};
std::atomic<bool> countingCallers{false};
std::atomic<pthread_t> countedThread{};
std::atomic<size_t> largestBlock{0};
std::atomic<size_t> programCount{0};
std::atomic<size_t> driverCount{0};
constexpr int kSites = 8;
std::atomic<uintptr_t> sites[kSites];
// Set while a thread is inside the hook.
thread_local bool inside = false;

// The return addresses on the stack, innermost first. The unwinder is the one the C++ runtime already
// loaded: the C library's backtrace would load it once more, and the loader's record of that is never freed.
struct Walk {
  void** frames;
  int count;
  int most;
};

_Unwind_Reason_Code collectFrame(_Unwind_Context* context, void* argument) {
  auto* walk = static_cast<Walk*>(argument);
  if (walk->count == walk->most) return _URC_END_OF_STACK;
  walk->frames[walk->count++] = reinterpret_cast<void*>(_Unwind_GetIP(context));
  return _URC_NO_REASON;
}

void noteCaller() {
  if (inside) return;
  inside = true;
  void* frames[48];
  Walk walk{frames, 0, 48};
  _Unwind_Backtrace(&collectFrame, &walk);
  const int depth = walk.count;
  // The stack runs from the probe's own frames (after any of the unwinder's) through the sanitizer's
  // allocator, which calls the hook, to the code that asked: the probe's frames are the first run of
  // frames in the program, and what follows them is classified.
  int from = 0;
  while (from < depth && !inProgram(frames[from])) ++from;
  while (from < depth && inProgram(frames[from])) ++from;
  const AllocationCaller caller = allocationCaller(frames + from, depth - from);
  if (caller.kind == AllocationCaller::Driver) driverCount.fetch_add(1, std::memory_order_relaxed);
  if (caller.kind == AllocationCaller::Program) {
    programCount.fetch_add(1, std::memory_order_relaxed);
    for (auto& site : sites) {
      uintptr_t seen = site.load(std::memory_order_relaxed);
      if (seen == caller.programOffset) break;
      if (seen == 0 && site.compare_exchange_strong(seen, caller.programOffset)) break;
    }
  }
  inside = false;
}

void onMalloc(const volatile void*, size_t size) {
  if (!armed.load(std::memory_order_relaxed)) return;
  size_t seen = largestBlock.load(std::memory_order_relaxed);
  while (size > seen && !largestBlock.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
  if (countingCallers.load(std::memory_order_relaxed) &&
      pthread_equal(countedThread.load(std::memory_order_relaxed), pthread_self())) {
    noteCaller();
  }
}

void onFree(const volatile void*) {}

// The runtime takes a few hook pairs and never removes one, so the probe's pair is installed once.
bool installed() {
  static const bool ok = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                         __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
  return ok;
}

}  // namespace

AllocationProbe::AllocationProbe(bool countCallers) {
  installed();
  largestBlock = 0;
  programCount = 0;
  driverCount = 0;
  for (auto& site : sites) site = 0;
  countedThread = pthread_self();
  countingCallers = countCallers;
  armed = true;
}

AllocationProbe::~AllocationProbe() {
  stop();
}

void AllocationProbe::stop() {
  armed = false;
  countingCallers = false;
}

bool AllocationProbe::available() {
  return installed();
}

size_t AllocationProbe::largest() const {
  return largestBlock.load();
}

size_t AllocationProbe::programAllocations() const {
  return programCount.load();
}

size_t AllocationProbe::driverAllocations() const {
  return driverCount.load();
}

std::string AllocationProbe::programSites() const {
  Dl_info info{};
  const char* program =
      dladdr(reinterpret_cast<void*>(&installed), &info) && info.dli_fname ? info.dli_fname : "?";
  std::string text;
  for (const auto& site : sites) {
    if (site == 0) continue;
    char line[512];
    std::snprintf(line, sizeof line, "%s+0x%lx\n", program, static_cast<unsigned long>(site.load()));
    text += line;
  }
  return text;
}

}  // namespace support
