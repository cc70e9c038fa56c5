#pragma once

#include <cstdint>

namespace support {

// Whose code asked for a heap block, told from the return addresses on the stack at the allocation. The
// C and C++ runtimes and the sanitizers are passed over; then a frame of the GL driver (Mesa, LLVM, the GL
// dispatch and EGL/GLX libraries) anywhere before the program's own code makes it the driver's, the
// program's own code (the engine, the game and the tests or benchmark are all linked into it) makes it the
// program's, and anything else belongs to the first other library on the way. Allocates nothing and takes
// no lock of the allocator: it may run inside an allocator or its hooks.
struct AllocationCaller {
  enum Kind { Program, Driver, Other };
  Kind kind = Other;
  // The library's file (Driver and Other; null when unknown), as the loader names it.
  const char* library = nullptr;
  // For Program: the call site's offset in the program file, for addr2line.
  uintptr_t programOffset = 0;
};

// frames: the return addresses, innermost first, without the frames of the hook that collected them.
AllocationCaller allocationCaller(void* const* frames, int count);

// Whether the address lies in the program's own file.
bool inProgram(const void* address);

}  // namespace support
