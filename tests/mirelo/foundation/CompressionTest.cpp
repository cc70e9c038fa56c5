#include "mirelo/foundation/Compression.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/AllocationProbe.h"

namespace mirelo {
namespace {

using Bytes = std::vector<unsigned char>;

// Mildly compressible, non-repeating content, so streams span many deflate blocks.
Bytes sampleData(size_t size) {
  Bytes data(size);
  uint32_t state = 12345;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    data[i] = static_cast<unsigned char>((state >> 16) % 16 + 'a');
  }
  return data;
}

// windowBits 15 writes a zlib stream, 31 a gzip stream.
Bytes deflateBytes(const Bytes& data, int windowBits) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes out(deflateBound(&stream, data.size()) + 32);
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// A zlib (or, with windowBits 31, gzip) stream of size zero bytes, deflated piecewise so that no input of
// that size is ever held.
Bytes zerosStream(size_t size, int windowBits = 15) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 1, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  const Bytes chunk(1 << 20, 0);
  Bytes out;
  unsigned char buffer[1 << 14];
  size_t left = size;
  int flush = Z_NO_FLUSH;
  do {
    const size_t piece = std::min(left, chunk.size());
    left -= piece;
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    stream.next_in = const_cast<Bytef*>(chunk.data());
    stream.avail_in = static_cast<uInt>(piece);
    do {
      stream.next_out = buffer;
      stream.avail_out = sizeof buffer;
      deflate(&stream, flush);
      out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
    } while (stream.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&stream);
  return out;
}

Bytes mrzFile(const Bytes& body, uint32_t declaredLength, uint16_t type = 0, uint16_t version = 2,
              const char* magic = "MRZ!") {
  Bytes file(magic, magic + 4);
  for (unsigned v :
       {unsigned{type} >> 8, unsigned{type} & 0xFF, unsigned{version} >> 8, unsigned{version} & 0xFF})
    file.push_back(static_cast<unsigned char>(v));
  file.insert(file.end(), {0xDE, 0xAD, 0xBE, 0xEF});
  for (int shift : {24, 16, 8, 0}) file.push_back((declaredLength >> shift) & 0xFF);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

TEST(Compression, RecognisesContainers) {
  Bytes mrz = mrzFile({}, 0);
  EXPECT_TRUE(isMrzBuffer(mrz.data(), 16));
  EXPECT_FALSE(isMrzBuffer(mrz.data(), 15));
  Bytes scrambled = mrzFile({}, 0, 0, 2, "MRZp");
  EXPECT_TRUE(isMrzBuffer(scrambled.data(), scrambled.size()));
  Bytes other = mrzFile({}, 0, 0, 2, "MRZ?");
  EXPECT_FALSE(isMrzBuffer(other.data(), other.size()));

  const unsigned char gzip[] = {0x1F, 0x8B, 0x08};
  EXPECT_TRUE(isGzipBuffer(gzip, 2));
  EXPECT_FALSE(isGzipBuffer(gzip, 1));
  const unsigned char notGzip[] = {0x1F, 0x8C};
  EXPECT_FALSE(isGzipBuffer(notGzip, 2));
}

TEST(Compression, InflatesMrzVersionsUpToTwo) {
  const Bytes data = sampleData(5000);
  for (uint16_t version : {0, 1, 2}) {
    const Bytes file = mrzFile(deflateBytes(data, 15), 5000, 0, version);
    unsigned char* out = nullptr;
    ASSERT_EQ(inflateMrzBuffer(file.data(), file.size(), &out), 5000) << version;
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Bytes(out, out + 5000), data);
    std::free(out);
  }
  // A body larger than the first buffer grows into its stated length.
  const Bytes large = sampleData(600000);
  const Bytes file = mrzFile(deflateBytes(large, 15), 600000);
  unsigned char* out = nullptr;
  ASSERT_EQ(inflateMrzBuffer(file.data(), file.size(), &out), 600000);
  EXPECT_TRUE(Bytes(out, out + large.size()) == large);
  std::free(out);
}

TEST(Compression, RefusesBadMrzFiles) {
  const Bytes data = sampleData(5000);
  const Bytes body = deflateBytes(data, 15);
  const Bytes truncatedBody(body.begin(), body.begin() + static_cast<long>(body.size() / 2));
  const Bytes garbage = sampleData(200);
  struct Case {
    const char* name;
    Bytes file;
  };
  const std::vector<Case> cases = {
      {"version 3", mrzFile(body, 5000, 0, 3)},
      {"compression type 1", mrzFile(body, 5000, 1, 2)},
      {"scrambled variant", mrzFile(body, 5000, 0, 2, "MRZp")},
      {"body shorter than the header says", mrzFile(body, 5001)},
      {"body longer than the header says", mrzFile(body, 4999)},
      {"length of zero", mrzFile(body, 0)},
      {"length of 2^31", mrzFile(body, 0x80000000u)},
      {"length above the limit", mrzFile(body, static_cast<uint32_t>(kMaxInflatedSize + 1))},
      {"truncated body", mrzFile(truncatedBody, 5000)},
      {"gzip body", mrzFile(deflateBytes(data, 31), 5000)},
      {"corrupt body", mrzFile(garbage, 5000)},
      {"header only", mrzFile({}, 5000)},
  };
  for (const auto& c : cases) {
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(inflateMrzBuffer(c.file.data(), c.file.size(), &out), -1) << c.name;
    EXPECT_EQ(out, nullptr) << c.name;
  }
  unsigned char* out = nullptr;
  const Bytes file = mrzFile(body, 5000);
  EXPECT_EQ(inflateMrzBuffer(file.data(), 15, &out), -1);
}

// Outputs beyond the first 256 KiB buffer make it double, repeatedly; the length is exact either way.
TEST(Compression, InflatesZlibAndGzipStreams) {
  for (size_t size : {size_t{1}, size_t{1000}, kInflateFirstBufferSize, size_t{1300000}}) {
    const Bytes data = sampleData(size);
    for (int windowBits : {15, 31}) {
      const Bytes stream = deflateBytes(data, windowBits);
      unsigned char* out = nullptr;
      ASSERT_EQ(inflateMemory(stream.data(), stream.size(), &out), size) << size << " " << windowBits;
      EXPECT_TRUE(Bytes(out, out + size) == data) << size << " " << windowBits;
      std::free(out);
    }
  }
}

// Truncated input used to make the buffer double until memory ran out; it is a data error.
TEST(Compression, TruncatedAndCorruptStreamsFail) {
  const Bytes data = sampleData(100000);
  for (int windowBits : {15, 31}) {
    const Bytes stream = deflateBytes(data, windowBits);
    for (size_t keep : {size_t{1}, size_t{10}, stream.size() / 2, stream.size() - 1}) {
      unsigned char* out = nullptr;
      size_t length = 0;
      EXPECT_EQ(inflateMemoryWithHint(stream.data(), keep, &out, &length, 1024), Z_DATA_ERROR) << keep;
      std::free(out);
      out = reinterpret_cast<unsigned char*>(1);
      EXPECT_EQ(inflateMemory(stream.data(), keep, &out), 0u) << keep;
      EXPECT_EQ(out, nullptr);
    }
  }
  const Bytes garbage = sampleData(300);
  unsigned char* out = nullptr;
  EXPECT_EQ(inflateMemory(garbage.data(), garbage.size(), &out), 0u);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(inflateMemory(garbage.data(), 0, &out), 0u);
  EXPECT_EQ(out, nullptr);

  // A stream that inflates to nothing gives no buffer to leak.
  const Bytes empty = deflateBytes({}, 15);
  EXPECT_EQ(inflateMemory(empty.data(), empty.size(), &out), 0u);
  EXPECT_EQ(out, nullptr);
}

// Outputs up to the limit inflate; anything longer is refused, whether it ends just past the limit or
// goes on and on.
TEST(Compression, OutputIsCappedAtTheLimit) {
  constexpr size_t kLimit = 100000;
  const Bytes data = sampleData(kLimit + 1);
  struct Case {
    size_t size;
    size_t hint;
    int result;
  };
  const std::vector<Case> cases = {
      {kLimit, 1024, Z_OK},
      {kLimit, kLimit, Z_OK},
      {kLimit + 1, 1024, Z_MEM_ERROR},
      {kLimit + 1, kLimit + 1, Z_MEM_ERROR},
      {kLimit - 1, 1 << 20, Z_OK},
  };
  for (const auto& c : cases) {
    const Bytes stream = deflateBytes(Bytes(data.begin(), data.begin() + static_cast<long>(c.size)), 15);
    unsigned char* out = nullptr;
    size_t length = 0;
    EXPECT_EQ(inflateMemoryWithHint(stream.data(), stream.size(), &out, &length, c.hint, kLimit), c.result)
        << c.size << " " << c.hint;
    if (c.result == Z_OK) {
      EXPECT_EQ(length, c.size);
      EXPECT_TRUE(Bytes(out, out + length) == Bytes(data.begin(), data.begin() + static_cast<long>(c.size)));
    }
    std::free(out);
  }

  // A small stream of zeros that would inflate to just past the limit, a decompression bomb, is refused
  // by inflateMemory too; one of exactly the limit inflates (past its first buffer, so it grew).
  const size_t kStreamLimit = 3 * kInflateFirstBufferSize;
  const Bytes bomb = zerosStream(kStreamLimit + 1);
  unsigned char* out = reinterpret_cast<unsigned char*>(1);
  EXPECT_EQ(inflateMemory(bomb.data(), bomb.size(), &out, kStreamLimit), 0u);
  EXPECT_EQ(out, nullptr);
  const Bytes full = zerosStream(kStreamLimit);
  ASSERT_EQ(inflateMemory(full.data(), full.size(), &out, kStreamLimit), kStreamLimit);
  EXPECT_EQ(out[kStreamLimit - 1], 0);
  std::free(out);
}

// Memory follows what the input really inflates to, whatever a header claims, and never passes the
// limit, however far the stream would go.
TEST(Compression, MemoryFollowsTheOutputUpToTheLimit) {
  if (!::support::AllocationProbe::available()) GTEST_SKIP() << "no allocation hooks in this build";
  constexpr size_t kSmallLimit = size_t{1} << 20;
  const Bytes kilobyte = zerosStream(1024);
  struct Case {
    const char* name;
    Bytes file;
    size_t limit;
  };
  const std::vector<Case> cases = {
      {"header alone claiming 16 MiB", mrzFile({}, 16u << 20), kMaxInflatedSize},
      {"claiming 16 MiB over a body of 1 KiB", mrzFile(kilobyte, 16u << 20), kMaxInflatedSize},
      {"claiming more than the limit", mrzFile(kilobyte, 1025), 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    ::support::AllocationProbe probe;
    EXPECT_EQ(inflateMrzBuffer(c.file.data(), c.file.size(), &out, c.limit), -1);
    EXPECT_LE(probe.largest(), kInflateFirstBufferSize);
    EXPECT_EQ(out, nullptr);
  }

  // A gzip stream of a few MiB of zeros grows its buffer only up to the limit before it is refused.
  const Bytes gzip = zerosStream(4u << 20, 31);
  unsigned char* out = reinterpret_cast<unsigned char*>(1);
  {
    ::support::AllocationProbe probe;
    EXPECT_EQ(inflateMemory(gzip.data(), gzip.size(), &out, kSmallLimit), 0u);
    EXPECT_LE(probe.largest(), kSmallLimit + 1);
  }
  EXPECT_EQ(out, nullptr);
}

}  // namespace
}  // namespace mirelo
