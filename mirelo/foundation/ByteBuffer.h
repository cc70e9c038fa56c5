#pragma once

#include <cstdint>

namespace mirelo {

// An owned block of bytes and its size, as whole-file reads hand them out. The block comes from the
// system allocator (malloc) and is freed with free, so blocks can be passed to and from C libraries.
class ByteBuffer {
 public:
  // A process-wide empty buffer (null, 0).
  static const ByteBuffer EMPTY;

  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer& other);
  ByteBuffer(ByteBuffer&& other) noexcept;
  ~ByteBuffer();

  ByteBuffer& operator=(const ByteBuffer& other);
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;

  // Replaces the content with a copy of size bytes. The source may lie inside this buffer's own block.
  // A failed allocation leaves the buffer empty.
  void copy(const unsigned char* bytes, int64_t size);
  // Takes ownership of a malloc'ed block without copying; whatever was held before is freed.
  void fastSet(unsigned char* bytes, int64_t size);
  // Frees the block and leaves (null, 0).
  void clear();

  bool isNull() const { return bytes_ == nullptr || size_ == 0; }
  unsigned char* getBytes() const { return bytes_; }
  int64_t getSize() const { return size_; }

 private:
  unsigned char* bytes_ = nullptr;
  int64_t size_ = 0;
};

}  // namespace mirelo
