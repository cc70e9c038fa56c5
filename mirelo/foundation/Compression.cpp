#include "mirelo/foundation/Compression.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace mirelo {
namespace {

// Window bits 15 plus 32: zlib and gzip headers are both recognised. The body of an "MRZ!" container is
// a zlib stream only.
constexpr int kZlibWindowBits = 15;
constexpr int kAutoDetectWindowBits = kZlibWindowBits + 32;

uint32_t readBigEndian16(const unsigned char* p) {
  return (uint32_t{p[0]} << 8) | p[1];
}

uint32_t readBigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Inflates into a buffer of hint bytes that doubles as the output needs it, up to limit bytes (see
// inflateMemoryWithHint), so that memory follows what the input really inflates to.
int inflateGrowing(const unsigned char* bytes, size_t length, int windowBits, unsigned char** out,
                   size_t* outLength, size_t hint, size_t limit) {
  *out = nullptr;
  *outLength = 0;
  if (bytes == nullptr || length > UINT_MAX) return Z_DATA_ERROR;

  // The buffer may grow to one byte past the limit, so that an output of exactly the limit is told apart
  // from a larger one without inflating further.
  limit = std::min(limit, kMaxInflatedSize);
  const size_t bufferLimit = limit + 1;
  size_t bufferSize = std::clamp<size_t>(hint, 1, bufferLimit);
  *out = static_cast<unsigned char*>(std::malloc(bufferSize));
  if (*out == nullptr) return Z_MEM_ERROR;

  z_stream stream{};
  stream.next_in = const_cast<Bytef*>(bytes);
  stream.avail_in = static_cast<uInt>(length);
  stream.next_out = *out;
  stream.avail_out = static_cast<uInt>(bufferSize);
  int result = inflateInit2(&stream, windowBits);
  if (result != Z_OK) return result;

  for (;;) {
    result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      *outLength = bufferSize - stream.avail_out;
      result = inflateEnd(&stream);
      if (*outLength > limit) {
        *outLength = 0;
        return Z_MEM_ERROR;
      }
      return result;
    }
    if (result == Z_NEED_DICT) result = Z_DATA_ERROR;
    if ((result == Z_OK || result == Z_BUF_ERROR) && stream.avail_out != 0) {
      // Room is left, so the stream stopped for want of input. Z_OK means progress was made: try again.
      // Z_BUF_ERROR means no progress is possible: the input ends before its stream does.
      if (result == Z_OK) continue;
      result = Z_DATA_ERROR;
    }
    if (result != Z_OK && result != Z_BUF_ERROR) {
      inflateEnd(&stream);
      return result;
    }

    // The output buffer is full: double it, within the limit.
    if (bufferSize >= bufferLimit) {
      inflateEnd(&stream);
      return Z_MEM_ERROR;
    }
    const size_t newSize = std::min(bufferSize * 2, bufferLimit);
    auto* grown = static_cast<unsigned char*>(std::realloc(*out, newSize));
    if (grown == nullptr) {
      inflateEnd(&stream);
      return Z_MEM_ERROR;
    }
    *out = grown;
    stream.next_out = grown + bufferSize;
    stream.avail_out = static_cast<uInt>(newSize - bufferSize);
    bufferSize = newSize;
  }
}

}  // namespace

bool isMrzBuffer(const unsigned char* bytes, size_t length) {
  if (bytes == nullptr || length < kMrzHeaderSize) return false;
  return std::memcmp(bytes, "MRZ!", 4) == 0 || std::memcmp(bytes, "MRZp", 4) == 0;
}

bool isGzipBuffer(const unsigned char* bytes, size_t length) {
  return bytes != nullptr && length >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

int32_t inflateMrzBuffer(const unsigned char* bytes, size_t length, unsigned char** out, size_t limit) {
  *out = nullptr;
  if (bytes == nullptr || length < kMrzHeaderSize || std::memcmp(bytes, "MRZ!", 4) != 0) return -1;
  if (readBigEndian16(bytes + 4) != 0) return -1;  // only zlib compression exists
  if (readBigEndian16(bytes + 6) > 2) return -1;
  const uint32_t expected = readBigEndian32(bytes + 12);
  // The length is the signed result: bound it before trusting it.
  if (expected == 0 || expected > std::min(limit, kMaxInflatedSize)) return -1;

  // The stated length is only a claim: the buffer grows with what the body really inflates to, and a
  // body longer than the claim stops at it. A short body would leave the tail of the buffer
  // uninitialised; only a complete stream of exactly the stated length is accepted.
  size_t inflated = 0;
  const int result = inflateGrowing(bytes + kMrzHeaderSize, length - kMrzHeaderSize, kZlibWindowBits, out,
                                    &inflated, std::min<size_t>(expected, kInflateFirstBufferSize), expected);
  if (result != Z_OK || inflated != expected) {
    std::free(*out);
    *out = nullptr;
    return -1;
  }
  return static_cast<int32_t>(expected);
}

size_t inflateMemory(const unsigned char* bytes, size_t length, unsigned char** out, size_t limit) {
  size_t outLength = 0;
  const int result = inflateMemoryWithHint(bytes, length, out, &outLength, kInflateFirstBufferSize, limit);
  // An empty result counts as a failure: callers take length 0 as "nothing to free".
  if (result != Z_OK || outLength == 0) {
    std::free(*out);
    *out = nullptr;
    return 0;
  }
  return outLength;
}

int inflateMemoryWithHint(const unsigned char* bytes, size_t length, unsigned char** out, size_t* outLength,
                          size_t hint, size_t limit) {
  return inflateGrowing(bytes, length, kAutoDetectWindowBits, out, outLength, hint, limit);
}

}  // namespace mirelo
