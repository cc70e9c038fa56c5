#pragma once

#include <cstddef>
#include <string>

#include "mirelo/foundation/ByteBuffer.h"

// Where Image gets its bytes from: resource names resolved to paths, whole files read, and compressed
// wrappers taken off. Kept apart so the engine's file and compression services plug in at one place.
namespace mirelo {

// The full path of a resource name; empty when it cannot be found.
std::string resolveImagePath(const std::string& name);

// The whole file; empty when it cannot be read.
ByteBuffer readImageFile(const std::string& path);

enum class UnwrapResult { NOT_WRAPPED, UNWRAPPED, FAILED };

// Takes an "MRZ!" or gzip wrapper off. UNWRAPPED hands over a malloc'ed block in out; FAILED means the
// wrapper was recognised but yielded nothing.
UnwrapResult unwrapImageData(const unsigned char* bytes, size_t length, unsigned char** out,
                             size_t* outLength);

}  // namespace mirelo
