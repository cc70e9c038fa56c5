#include "mirelo/foundation/ByteBuffer.h"

#include <cstdlib>
#include <cstring>

namespace mirelo {

const ByteBuffer ByteBuffer::EMPTY;

ByteBuffer::ByteBuffer(const ByteBuffer& other) {
  copy(other.bytes_, other.size_);
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept : bytes_(other.bytes_), size_(other.size_) {
  other.bytes_ = nullptr;
  other.size_ = 0;
}

ByteBuffer::~ByteBuffer() {
  clear();
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) {
  if (this != &other) copy(other.bytes_, other.size_);
  return *this;
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  // Moving a buffer into itself must keep its block: freeing first would leave a dangling pointer.
  if (this == &other) return *this;
  std::free(bytes_);
  bytes_ = other.bytes_;
  size_ = other.size_;
  other.bytes_ = nullptr;
  other.size_ = 0;
  return *this;
}

void ByteBuffer::copy(const unsigned char* bytes, int64_t size) {
  // The new block is filled before the old one is freed, so copying (part of) our own bytes is safe.
  unsigned char* block = nullptr;
  if (bytes != nullptr && size > 0 && static_cast<uint64_t>(size) <= SIZE_MAX) {
    block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (block != nullptr) std::memcpy(block, bytes, static_cast<size_t>(size));
  }
  std::free(bytes_);
  bytes_ = block;
  size_ = block != nullptr ? size : 0;
}

void ByteBuffer::fastSet(unsigned char* bytes, int64_t size) {
  if (bytes != bytes_) std::free(bytes_);
  bytes_ = bytes;
  size_ = bytes != nullptr && size > 0 ? size : 0;
}

void ByteBuffer::clear() {
  std::free(bytes_);
  bytes_ = nullptr;
  size_ = 0;
}

}  // namespace mirelo
