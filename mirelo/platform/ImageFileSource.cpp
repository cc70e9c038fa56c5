/*
 * Resolves a resource name to a path by checking that the file opens, reads a whole file into a
 * ByteBuffer, and strips an MRZ or gzip wrapper from bytes already in memory. Failures come back
 * as an empty string, an empty buffer or FAILED rather than as errors.
 */
#include "mirelo/platform/ImageFileSource.h"

#include <cstdio>
#include <cstdlib>

#include "mirelo/foundation/Compression.h"

namespace mirelo {

std::string resolveImagePath(const std::string& name) {
  if (name.empty()) return {};
  // A name is accepted only if it opens for reading, and it is returned unchanged, not joined to
  // any search directory.
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return {};
  std::fclose(file);
  return name;
}

ByteBuffer readImageFile(const std::string& path) {
  ByteBuffer buffer;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return buffer;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    // An empty file or a failed size query leaves the buffer empty.
    if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
      auto* bytes = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
      if (bytes != nullptr) {
        if (std::fread(bytes, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size)) {
          buffer.fastSet(bytes, size);
        } else {
          // A short read frees the block here; on success it goes to fastSet and is not freed in
          // this function.
          std::free(bytes);
        }
      }
    }
  }
  std::fclose(file);
  return buffer;
}

UnwrapResult unwrapImageData(const unsigned char* bytes, size_t length, unsigned char** out,
                             size_t* outLength) {
  *out = nullptr;
  *outLength = 0;
  if (isMrzBuffer(bytes, length)) {
    const int32_t inflated = inflateMrzBuffer(bytes, length, out);
    // A non-positive length or a null block counts as failure, and any partial block is freed, so
    // out is null on FAILED.
    if (inflated <= 0 || *out == nullptr) {
      std::free(*out);
      *out = nullptr;
      return UnwrapResult::FAILED;
    }
    *outLength = static_cast<size_t>(inflated);
    return UnwrapResult::UNWRAPPED;
  }
  if (isGzipBuffer(bytes, length)) {
    *outLength = inflateMemory(bytes, length, out);
    if (*outLength == 0 || *out == nullptr) {
      std::free(*out);
      *out = nullptr;
      *outLength = 0;
      return UnwrapResult::FAILED;
    }
    return UnwrapResult::UNWRAPPED;
  }
  return UnwrapResult::NOT_WRAPPED;
}

}  // namespace mirelo
