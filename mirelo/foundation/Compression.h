#pragma once

#include <cstddef>
#include <cstdint>

namespace mirelo {

// Largest output any of the readers below will produce. Files are small; a stream or header asking for
// more is treated as hostile (a decompression bomb) and refused.
constexpr size_t kMaxInflatedSize = size_t{256} * 1024 * 1024;

// First buffer size of inflateMemory, and of inflateMrzBuffer where the stated length is larger; the
// buffer doubles as the stream needs.
constexpr size_t kInflateFirstBufferSize = 256 * 1024;

// Length of the header of an "MRZ!" container: magic, compression type, version, reserved, length.
constexpr size_t kMrzHeaderSize = 16;

// True for at least 16 bytes that begin "MRZ!" (or "MRZp", the scrambled variant).
bool isMrzBuffer(const unsigned char* bytes, size_t length);

// True for at least 2 bytes that begin 0x1F 0x8B.
bool isGzipBuffer(const unsigned char* bytes, size_t length);

// Unpacks an "MRZ!" container. On success returns the uncompressed length stated in the header and
// stores a malloc'ed buffer holding that many inflated bytes in out (the caller frees it). Returns -1
// with out null when the header is wrong (magic, compression type other than 0, version above 2), the
// stated length is 0 or above limit (never more than kMaxInflatedSize), or the body does not inflate to
// exactly that length. The buffer grows with what the body inflates to (to the stated length and one byte
// at most, which tells a longer body apart), so a header's claim alone reserves no more than
// kInflateFirstBufferSize. The scrambled variant is refused: there is no key to
// unscramble it.
int32_t inflateMrzBuffer(const unsigned char* bytes, size_t length, unsigned char** out,
                         size_t limit = kMaxInflatedSize);

// Inflates a zlib or gzip stream (detected from its header) of at most limit bytes (never more than
// kMaxInflatedSize). Returns the inflated length with the malloc'ed buffer in out; on any failure, an
// empty result or one past the limit included, returns 0 with out null.
size_t inflateMemory(const unsigned char* bytes, size_t length, unsigned char** out,
                     size_t limit = kMaxInflatedSize);

// Inflates into a buffer of hint bytes that doubles as needed, up to limit bytes (never more than
// kMaxInflatedSize). Returns Z_OK with the buffer in out and the inflated length in outLength. Otherwise
// returns a zlib error: Z_DATA_ERROR for corrupt or truncated input (or a stream that needs a preset
// dictionary), Z_MEM_ERROR when memory runs out or the output would exceed the limit. On failure the
// buffer, when one was allocated, is left in out for the caller to free.
int inflateMemoryWithHint(const unsigned char* bytes, size_t length, unsigned char** out, size_t* outLength,
                          size_t hint, size_t limit = kMaxInflatedSize);

}  // namespace mirelo
