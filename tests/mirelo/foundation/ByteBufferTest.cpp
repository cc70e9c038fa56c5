/*
 * Checks how ByteBuffer owns a heap block: null states, deep copies, moves that hand the block
 * over, self-assignment, copying from its own bytes, and fastSet adopting a malloc'd block.
 * bufferOf and contentOf move data between strings and buffers. contentOf maps a null buffer to an
 * empty string, because getBytes is then null.
 */
#include "mirelo/foundation/ByteBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace mirelo {
namespace {

ByteBuffer bufferOf(const std::string& text) {
  ByteBuffer buffer;
  // copy gives the buffer its own block, as the independence of copies below shows.
  buffer.copy(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int64_t>(text.size()));
  return buffer;
}

std::string contentOf(const ByteBuffer& buffer) {
  // A null buffer's pointer is null, so the string is never built from it.
  if (buffer.isNull()) return {};
  return std::string(reinterpret_cast<const char*>(buffer.getBytes()), static_cast<size_t>(buffer.getSize()));
}

TEST(ByteBuffer, EmptyStatesReportNull) {
  EXPECT_TRUE(ByteBuffer::EMPTY.isNull());
  ByteBuffer fresh;
  EXPECT_TRUE(fresh.isNull());
  EXPECT_EQ(fresh.getBytes(), nullptr);
  EXPECT_EQ(fresh.getSize(), 0);

  ByteBuffer zeroCopy = bufferOf("abc");
  // A copy of length 0 frees the "abc" block and leaves the buffer null, not holding an empty
  // allocation.
  zeroCopy.copy(reinterpret_cast<const unsigned char*>("x"), 0);
  EXPECT_TRUE(zeroCopy.isNull());
  EXPECT_EQ(zeroCopy.getBytes(), nullptr);
}

TEST(ByteBuffer, CopiesAreIndependent) {
  ByteBuffer a = bufferOf("hello");
  ByteBuffer b(a);
  // Distinct addresses show that copying allocates a new block.
  ASSERT_NE(a.getBytes(), b.getBytes());
  b.getBytes()[0] = 'j';
  EXPECT_EQ(contentOf(a), "hello");
  EXPECT_EQ(contentOf(b), "jello");

  ByteBuffer c = bufferOf("old block");
  c = a;
  EXPECT_EQ(contentOf(c), "hello");
}

// Moving into a buffer that holds a block frees that block (the leak checker fails the run otherwise)
// and leaves the source empty.
TEST(ByteBuffer, MoveTransfersTheBlockAndEmptiesTheSource) {
  ByteBuffer source = bufferOf("payload");
  const unsigned char* block = source.getBytes();
  ByteBuffer target = bufferOf("previous");
  target = std::move(source);
  EXPECT_EQ(target.getBytes(), block);
  EXPECT_EQ(contentOf(target), "payload");
  EXPECT_TRUE(source.isNull());  // NOLINT(bugprone-use-after-move): the moved-from state is the point

  ByteBuffer constructed(std::move(target));
  EXPECT_EQ(constructed.getBytes(), block);
  EXPECT_TRUE(target.isNull());  // NOLINT(bugprone-use-after-move)
}

TEST(ByteBuffer, SelfAssignmentKeepsTheBlock) {
  ByteBuffer buffer = bufferOf("stay");
  // alias is the same object, so both assignments below assign a buffer to itself, and the content
  // must survive.
  ByteBuffer& alias = buffer;
  buffer = std::move(alias);
  EXPECT_EQ(contentOf(buffer), "stay");
  buffer = alias;
  EXPECT_EQ(contentOf(buffer), "stay");
}

// Copying a slice of the buffer's own bytes must read them before the old block is freed.
TEST(ByteBuffer, CopyFromOwnBytes) {
  ByteBuffer buffer = bufferOf("0123456789");
  // Bytes 3 to 6 of "0123456789" give "3456". The second copy passes the whole current block as
  // its own source.
  buffer.copy(buffer.getBytes() + 3, 4);
  EXPECT_EQ(contentOf(buffer), "3456");
  buffer.copy(buffer.getBytes(), buffer.getSize());
  EXPECT_EQ(contentOf(buffer), "3456");
}

TEST(ByteBuffer, FastSetTakesOwnership) {
  auto* block = static_cast<unsigned char*>(std::malloc(3));
  std::memcpy(block, "xyz", 3);
  ByteBuffer buffer = bufferOf("replaced");
  // fastSet adopts the malloc'd pointer as is; the buffer then owns it and clear releases it.
  buffer.fastSet(block, 3);
  EXPECT_EQ(buffer.getBytes(), block);
  EXPECT_EQ(contentOf(buffer), "xyz");
  buffer.clear();
  EXPECT_TRUE(buffer.isNull());
}

}  // namespace
}  // namespace mirelo
