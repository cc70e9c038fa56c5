#include "tests/support/AllocationProbe.h"

#include <atomic>

// Part of the sanitizer runtimes; declared weak so that a build without them still links.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*))
    __attribute__((weak));

namespace support {

namespace {

std::atomic<bool> armed{false};
std::atomic<size_t> largestBlock{0};

void onMalloc(const volatile void*, size_t size) {
  if (!armed.load(std::memory_order_relaxed)) return;
  size_t seen = largestBlock.load(std::memory_order_relaxed);
  while (size > seen && !largestBlock.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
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

AllocationProbe::AllocationProbe() {
  installed();
  largestBlock = 0;
  armed = true;
}

AllocationProbe::~AllocationProbe() {
  armed = false;
}

bool AllocationProbe::available() {
  return installed();
}

size_t AllocationProbe::largest() const {
  return largestBlock.load();
}

}  // namespace support
