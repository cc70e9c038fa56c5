// Feeds arbitrary bytes to the compressed-data readers that images pass through before decoding.
// Besides the sanitizers' checks, the MRZ reader and the stream reader must agree on the body of an MRZ
// container, and every success must hand back a buffer of exactly the reported length.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "mirelo/foundation/Compression.h"

namespace {

// The readers' cap, made small so that a run under a memory limit (-malloc_limit_mb=64) finds the inputs
// that make a reader reserve more than they inflate to; a stream that really inflates past the cap is
// refused there.
constexpr size_t kLimit = size_t{4} << 20;

// Reads the first and the last byte, so that a buffer shorter than reported is an address error.
void touch(const unsigned char* bytes, size_t length) {
  if (bytes == nullptr || length == 0) __builtin_trap();
  volatile unsigned char sink = bytes[0];
  sink = bytes[length - 1];
  (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mirelo;

  const bool mrz = isMrzBuffer(data, size);
  const bool gzip = isGzipBuffer(data, size);
  if (gzip && mrz) __builtin_trap();

  unsigned char* mrzOut = nullptr;
  const int32_t mrzLength = inflateMrzBuffer(data, size, &mrzOut, kLimit);
  if (mrzLength < 0) {
    if (mrzOut != nullptr) __builtin_trap();
  } else {
    if (!mrz) __builtin_trap();
    touch(mrzOut, static_cast<size_t>(mrzLength));
    // The body is a zlib stream: the general reader must produce the same bytes.
    unsigned char* bodyOut = nullptr;
    const size_t bodyLength = inflateMemory(data + kMrzHeaderSize, size - kMrzHeaderSize, &bodyOut, kLimit);
    if (bodyLength != static_cast<size_t>(mrzLength) || std::memcmp(bodyOut, mrzOut, bodyLength) != 0) {
      __builtin_trap();
    }
    std::free(bodyOut);
  }
  std::free(mrzOut);

  unsigned char* out = nullptr;
  const size_t length = inflateMemory(data, size, &out, kLimit);
  if (length == 0) {
    if (out != nullptr) __builtin_trap();
  } else {
    touch(out, length);
  }
  std::free(out);

  // A small first buffer and a small limit exercise the growth and the cap on ordinary inputs.
  if (size > 0) {
    out = nullptr;
    size_t hintedLength = 0;
    const size_t hint = data[0] + 1;
    const int result = inflateMemoryWithHint(data, size, &out, &hintedLength, hint, 4096);
    if (result == Z_OK) {
      // A complete stream may rightly hold nothing (an empty gzip member); inflateMemory counts that as
      // a failure, with length 0, so the two still agree.
      if (hintedLength > 0) touch(out, hintedLength);
      if (hintedLength > 4096 || hintedLength != length) __builtin_trap();
    } else if (length != 0 && length <= 4096) {
      __builtin_trap();  // the full reader succeeded on an output within the small limit
    }
    std::free(out);
  }
  return 0;
}
