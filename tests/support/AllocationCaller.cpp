/*
 * Sorts the frames of an allocation stack by the loaded file each return address falls in, and
 * picks whose code asked for the block. A fixed table holds one slot per file base and is filled
 * lock-free on first sight, so each file's path is matched against the name lists only once, by
 * whichever thread claims its slot. The program's own base is found once and cached. Every later
 * lookup only scans the table.
 */
#include "tests/support/AllocationCaller.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>

namespace support {

namespace {

// Runtime frames are skipped; Driver and Program end the walk; Other only records the first such
// library.
enum class Module { Runtime, Program, Driver, Other };

// Every library a classified stack passed through, by load address; filled without allocating.
struct Entry {
  std::atomic<uintptr_t> base{0};
  std::atomic<bool> ready{false};
  const char* path = nullptr;
  Module kind = Module::Other;
};
// When all 128 slots hold other files, entryOf returns null for any new file, and its frames are
// passed over as unknown.
constexpr int kEntries = 128;
Entry entries[kEntries];

// This is the base of whatever file holds this function. It is 0 if dladdr fails, and then no
// frame matches Program.
uintptr_t programBase() {
  static const uintptr_t base = [] {
    Dl_info info{};
    return dladdr(reinterpret_cast<void*>(&programBase), &info) ? reinterpret_cast<uintptr_t>(info.dli_fbase)
                                                                : uintptr_t{0};
  }();
  return base;
}

// Paths are matched by substring, runtime names first, so a path holding both kinds of piece
// counts as Runtime. For example, a path ending in "/libLLVM.so" hits "libLLVM" and is Driver.
Module kindOf(uintptr_t base, const char* path) {
  if (base == programBase()) return Module::Program;
  if (!path) return Module::Other;
  auto has = [path](const char* piece) { return std::strstr(path, piece) != nullptr; };
  for (const char* runtime : {"/libc.so", "/libstdc++.so", "/libgcc_s.so", "/libm.so", "/ld-linux",
                              "/libpthread", "/libasan.so", "/libubsan.so", "/liblsan.so", "/libtsan.so"}) {
    if (has(runtime)) return Module::Runtime;
  }
  for (const char* driver : {"_dri.so", "/dri/", "libgallium", "libLLVM", "/libGL", "/libEGL", "/libglapi",
                             "/libgbm", "/libdrm", "/libxshmfence"}) {
    if (has(driver)) return Module::Driver;
  }
  return Module::Other;
}

const Entry* entryOf(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fbase) return nullptr;
  const auto base = reinterpret_cast<uintptr_t>(info.dli_fbase);
  for (Entry& entry : entries) {
    uintptr_t seen = entry.base.load(std::memory_order_acquire);
    // Only one thread wins the exchange for an empty slot. It writes path and kind before the
    // release store of ready, so readers that see ready also see them.
    if (seen == 0 && entry.base.compare_exchange_strong(seen, base)) {
      entry.path = info.dli_fname;
      entry.kind = kindOf(base, info.dli_fname);
      entry.ready.store(true, std::memory_order_release);
      return &entry;
    }
    // A failed exchange reloads seen with the slot's current base. So a slot just claimed for this
    // same file is found here, and the thread spins until its owner has set ready.
    if (seen == base) {
      while (!entry.ready.load(std::memory_order_acquire)) {
      }
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace

bool inProgram(const void* address) {
  Dl_info info{};
  return dladdr(address, &info) && reinterpret_cast<uintptr_t>(info.dli_fbase) == programBase();
}

AllocationCaller allocationCaller(void* const* frames, int count) {
  AllocationCaller caller;
  for (int i = 0; i < count; ++i) {
    const Entry* entry = entryOf(frames[i]);
    // Frames outside any known file, or inside the C/C++ runtimes and sanitizers, say nothing
    // about the caller.
    if (!entry || entry->kind == Module::Runtime) continue;
    if (entry->kind == Module::Driver) {
      caller.kind = AllocationCaller::Driver;
      caller.library = entry->path;
      return caller;
    }
    if (entry->kind == Module::Program) {
      // Reached through another library first: that library's.
      if (caller.library) return caller;
      caller.kind = AllocationCaller::Program;
      // The return address points after the call: one byte back is inside it.
      caller.programOffset = reinterpret_cast<uintptr_t>(frames[i]) - 1 - programBase();
      return caller;
    }
    // Only the first Other library is kept. It is returned if no driver or program frame follows.
    if (!caller.library) caller.library = entry->path;
  }
  // With neither a driver nor a program frame, the result is Other, naming that first library or
  // null.
  return caller;
}

}  // namespace support
