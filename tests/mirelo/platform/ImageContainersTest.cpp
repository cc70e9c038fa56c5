// The texture containers: PVR 2 and 3, PKM, DDS and KTX, kept compressed or decoded by device support.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "mirelo/foundation/Configuration.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/platform/Image.h"
#include "tests/support/AllocationProbe.h"

namespace mirelo {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends v as four bytes, lowest first, so 0x04030201 becomes 01 02 03 04; every container
// builder here writes its fields in this order.
void putLe32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}
// Overwrites four bytes at offset at in the same little-endian order; at + 3 must already lie
// inside out, as it does in the zero-filled DDS header.
void setLe32(Bytes& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

// Fills n bytes with a pattern that steps by 7 and wraps at 256, so neighbouring bytes differ.
// With start 1 it runs 1, 8, 15, 22. Tests compare whole levels against it to show that data comes
// back unchanged and in order.
Bytes sequence(size_t n, uint8_t start = 1) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(start + i * 7);
  return out;
}

// A pretend GL whose extension string the tests choose, so that Configuration reports the device
// abilities a test needs.
struct FakeGL {
  // Returned by getString for GL_EXTENSIONS. Tests set it through support(), which rebuilds the
  // configuration afterwards.
  static inline std::string extensions;
  // Returned for GL_MAX_TEXTURE_SIZE. Tests change it and then call support(), and the fixture
  // puts it back to 0 after each test.
  static inline int maxTextureSize = 0;
  static const unsigned char* getString(unsigned int name) {
    // Any other name gets a fixed placeholder string. The extensions pointer stays valid until the
    // next assignment in support().
    return reinterpret_cast<const unsigned char*>(name == GL_EXTENSIONS ? extensions.c_str() : "fake");
  }
  static void getIntegerv(unsigned int name, int* value) {
    // Any other name leaves *value untouched.
    if (name == GL_MAX_TEXTURE_SIZE) *value = maxTextureSize;
  }
};

constexpr const char* kPvrtc = "GL_IMG_texture_compression_pvrtc";
constexpr const char* kS3tc = "GL_EXT_texture_compression_s3tc";
constexpr const char* kAtitc = "GL_AMD_compressed_ATC_texture";
constexpr const char* kBgra = "GL_IMG_texture_format_BGRA888";

class ContainerTest : public ::testing::Test {
 protected:
  // Each test starts on a device whose GL information has been gathered with no extensions.
  // Compressed formats are therefore decoded unless a test calls support() with an extension.
  ContainerTest() { support(""); }
  // Releases the last loaded image and restores the process-wide state that tests change: the
  // configuration singleton, the PVR premultiplied flag and the fake maximum texture size. This
  // keeps one test's settings from reaching the next.
  ~ContainerTest() override {
    if (image_ != nullptr) image_->release();
    Configuration::destroyInstance();
    Image::setPVRImagesHavePremultipliedAlpha(false);
    FakeGL::maxTextureSize = 0;
  }

  // A device with GL information gathered and these extensions (and so with NPOT textures).
  static void support(const char* extensions) {
    // The singleton is destroyed first, so that what is gathered comes only from this call's
    // extension string.
    Configuration::destroyInstance();
    FakeGL::extensions = extensions;
    // gatherGLInfo takes the two FakeGL functions in place of the GL query calls. What they return
    // at this moment becomes the device's abilities, which is why tests set FakeGL::maxTextureSize
    // before calling support().
    Configuration::getInstance()->gatherGLInfo({FakeGL::getString, FakeGL::getIntegerv});
  }
  // Before any GL information: nothing is known to be supported, not even NPOT sizes.
  static void withoutGLInfo() { Configuration::destroyInstance(); }

  // Loads into the test's one image, released when the test ends.
  Image* load(const Bytes& file) {
    // Releasing the previous image first lets a test call load repeatedly while the fixture still
    // owns only one image.
    if (image_ != nullptr) image_->release();
    image_ = new Image();
    // The result goes into ok_ rather than being returned, so callers keep the image pointer and
    // assert ok_ separately.
    ok_ = image_->initWithImageData(file.data(), static_cast<int64_t>(file.size()));
    return image_;
  }
  bool loads(const Bytes& file) {
    // For files that only need to pass or fail: the image is released at once and only the result
    // is returned.
    Image* image = new Image();
    const bool ok = image->initWithImageData(file.data(), static_cast<int64_t>(file.size()));
    image->release();
    return ok;
  }

  Image* image_ = nullptr;
  bool ok_ = false;
};

// ---- PVR version 2 ----

Bytes pvr2(uint32_t width, uint32_t height, uint32_t pixelType, const Bytes& data, int64_t dataLength = -1) {
  // Builds a PVR version 2 header of thirteen 4-byte fields. The first field holds the header
  // size, 13 × 4 = 52, so the data begins at byte 52.
  Bytes out;
  putLe32(out, 52);
  putLe32(out, height);
  putLe32(out, width);
  putLe32(out, 0);
  // The pixel type goes into the low bits of the flags field, next to bit 0x8000.
  putLe32(out, 0x8000 | pixelType);
  // A negative dataLength writes the true data size. Tests pass a larger number to declare data
  // the file does not hold.
  putLe32(out, dataLength < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(dataLength));
  putLe32(out, 32);
  for (int i = 0; i < 4; ++i) putLe32(out, 0);
  out.insert(out.end(), {'P', 'V', 'R', '!'});
  putLe32(out, 1);
  // The data follows the header directly, with no padding.
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

TEST_F(ContainerTest, PvrV2KeepsEveryLevelAndSizesSmallLevelsAsTwoByTwo) {
  // 4 x 4 RGBA8888: 64 bytes, then 2 x 2: 16, then 1 x 1 sized as 2 x 2 (16) but only 4 bytes remain.
  const Bytes data = sequence(64 + 16 + 4);
  // The premultiplied flag is process-wide and applies to loads made while it is set: this image
  // reports premultiplied alpha, and the second load below, made after clearing the flag, does
  // not.
  Image::setPVRImagesHavePremultipliedAlpha(true);
  Image* image = load(pvr2(4, 4, 0x12, data));
  ASSERT_TRUE(ok_);
  EXPECT_EQ(image->getFileFormat(), ImageFormat::PVR);
  EXPECT_EQ(image->getRenderPixelFormat(), PixelFormat::RGBA8888);
  EXPECT_TRUE(image->hasPremultipliedAlpha());
  EXPECT_FALSE(image->isCompressed());
  // Halving 4 × 4 down to 1 × 1 gives three levels. The last level takes only the 4 bytes that
  // remain, even though its size is counted as 16.
  ASSERT_EQ(image->getLevelCount(), 3);
  const MipmapLevel* levels = image->getLevels();
  // Levels point into the one pixel buffer rather than into copies, each starting where the
  // previous one ends.
  EXPECT_EQ(levels[0].address, image->getPixelData());
  EXPECT_EQ(levels[0].length, 64);
  EXPECT_EQ(levels[1].address, image->getPixelData() + 64);
  EXPECT_EQ(levels[1].length, 16);
  EXPECT_EQ(levels[2].length, 4);
  // The buffer holds all 84 data bytes unchanged, so uncompressed PVR data is copied as it stands.
  EXPECT_EQ(Bytes(image->getPixelData(), image->getPixelData() + image->getPixelDataLength()), data);

  Image::setPVRImagesHavePremultipliedAlpha(false);
  Image* again = new Image();
  const Bytes file = pvr2(4, 4, 0x12, data);
  ASSERT_TRUE(again->initWithImageData(file.data(), static_cast<int64_t>(file.size())));
  EXPECT_FALSE(again->hasPremultipliedAlpha());
  again->release();
}

TEST_F(ContainerTest, PvrV2PixelTypesMapToFormats) {
  struct Case {
    uint32_t type;
    PixelFormat format;
    size_t bytesPerPixel;
  } cases[] = {{0x10, PixelFormat::RGBA4444, 2}, {0x11, PixelFormat::RGB5A1, 2},
               {0x13, PixelFormat::RGB565, 2},   {0x15, PixelFormat::RGB888, 3},
               {0x16, PixelFormat::I8, 1},       {0x17, PixelFormat::AI88, 2},
               {0x1B, PixelFormat::A8, 1}};
  for (const Case& c : cases) {
    Image* image = new Image();
    // Each case is a 2 × 2 image holding exactly four pixels of the case's byte width.
    const Bytes file = pvr2(2, 2, c.type, sequence(4 * c.bytesPerPixel));
    EXPECT_TRUE(image->initWithImageData(file.data(), static_cast<int64_t>(file.size()))) << c.type;
    EXPECT_EQ(image->getRenderPixelFormat(), c.format) << c.type;
    image->release();
  }
}

TEST_F(ContainerTest, PvrV2RefusesWhatItCannotHoldOrTheDeviceCannotTake) {
  // Without GL information, the first two files fail: one has non-power-of-two sides and the other
  // is BGRA. After support(kBgra) the same bytes load, because gathered information also brings
  // non-power-of-two support.
  withoutGLInfo();
  EXPECT_FALSE(loads(pvr2(3, 4, 0x12, sequence(48))));  // NPOT on a power-of-two device
  EXPECT_FALSE(loads(pvr2(4, 4, 0x1A, sequence(64))));  // BGRA8888 unsupported
  support(kBgra);
  EXPECT_TRUE(loads(pvr2(3, 4, 0x12, sequence(48))));
  EXPECT_TRUE(loads(pvr2(4, 4, 0x1A, sequence(64))));

  const std::vector<std::pair<const char*, Bytes>> bad = {
      {"RGB 555", pvr2(4, 4, 0x14, sequence(32))},
      {"data length past the file", pvr2(4, 4, 0x12, sequence(64), 65)},
      {"first level short", pvr2(4, 4, 0x13, sequence(20))},
      {"zero width", pvr2(0, 4, 0x12, sequence(64))},
      {"huge", pvr2(1u << 20, 1u << 20, 0x12, sequence(64))},
      {"no data", pvr2(4, 4, 0x12, {})},
      // 1 x 1 levels take 16 bytes each: 17 of them are more levels than an image keeps.
      {"seventeen levels", pvr2(1, 1, 0x12, sequence(17 * 16))},
  };
  // Each file is refused on its own account, and its name is printed on failure so a case that
  // slips through can be identified.
  for (const auto& [name, file] : bad) EXPECT_FALSE(loads(file)) << name;
  // Sixteen 1 × 1 levels of 16 bytes each load, so sixteen is the most levels an image keeps.
  EXPECT_TRUE(loads(pvr2(1, 1, 0x12, sequence(16 * 16))));
}

// Every PVRTC 4 bpp block the same opaque white, in both bit orders the format allows.
Bytes whitePvrtc(size_t blocks) {
  // Each block is eight bytes, written as two little-endian words: a zero, then 0xFFFFFFFE.
  Bytes out;
  for (size_t i = 0; i < blocks; ++i) {
    putLe32(out, 0);
    putLe32(out, 0xFFFFFFFE);
  }
  return out;
}

TEST_F(ContainerTest, PvrtcIsDecodedWithoutDeviceSupportAndKeptWithIt) {
  // 8 x 8 at 4 bpp: levels of 2 x 2 blocks (32 bytes) for 8 x 8, 4 x 4, 2 x 2 and 1 x 1.
  const Bytes data = whitePvrtc(16);
  // With no PVRTC extension, type 0x19 data is decoded to RGBA8888, and the decoded levels live in
  // blocks the image owns.
  Image* decoded = load(pvr2(8, 8, 0x19, data));
  ASSERT_TRUE(ok_);
  EXPECT_EQ(decoded->getRenderPixelFormat(), PixelFormat::RGBA8888);
  EXPECT_TRUE(decoded->getLevelsOwnBlocks());
  ASSERT_EQ(decoded->getLevelCount(), 4);
  EXPECT_EQ(decoded->getPixelData(), decoded->getLevels()[0].address);
  // The first decoded level is 8 × 8 × 4 = 256 bytes and the last, at 1 × 1, is 4 bytes, although
  // every compressed level took 32.
  EXPECT_EQ(decoded->getPixelDataLength(), 8 * 8 * 4);
  EXPECT_EQ(decoded->getLevels()[3].length, 4);
  EXPECT_EQ(Bytes(decoded->getPixelData(), decoded->getPixelData() + 4), (Bytes{255, 255, 255, 255}));

  // After switching the configuration, the same bytes are kept compressed. The levels point into
  // the data given, with the second level 32 bytes after the first.
  support(kPvrtc);
  Image* kept = new Image();
  const Bytes file = pvr2(8, 8, 0x19, data);
  ASSERT_TRUE(kept->initWithImageData(file.data(), static_cast<int64_t>(file.size())));
  EXPECT_EQ(kept->getRenderPixelFormat(), PixelFormat::PVRTC4A);
  EXPECT_TRUE(kept->isCompressed());
  EXPECT_FALSE(kept->getLevelsOwnBlocks());
  ASSERT_EQ(kept->getLevelCount(), 4);
  EXPECT_EQ(kept->getLevels()[1].address, kept->getPixelData() + 32);
  EXPECT_EQ(kept->getLevels()[1].length, 32);
  kept->release();

  // A decoded file whose second level is cut short fails as a whole, freeing the first.
  support("");
  // whitePvrtc(5) gives 40 bytes: the first 32-byte level is complete and the second has only 8
  // bytes.
  EXPECT_FALSE(loads(pvr2(8, 8, 0x19, whitePvrtc(5))));
  EXPECT_FALSE(loads(pvr2(8, 6, 0x19, whitePvrtc(16))));  // PVRTC needs powers of two
}

// ---- PVR version 3 ----

uint64_t channels(const char* names, uint8_t b0, uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0) {
  // Packs up to four channel letters into the low 32 bits, first letter lowest, and the four bit
  // widths into the high bytes. For example, channels("rgb", 5, 6, 5) puts 'r', 'g', 'b', 0 in
  // bytes 0 to 3 and 5, 6, 5, 0 in bytes 4 to 7.
  uint64_t v = 0;
  for (int i = 0; i < 4 && names[i] != '\0'; ++i)
    v |= static_cast<uint64_t>(static_cast<uint8_t>(names[i])) << (8 * i);
  return v | (static_cast<uint64_t>(b0) << 32) | (static_cast<uint64_t>(b1) << 40) |
         (static_cast<uint64_t>(b2) << 48) | (static_cast<uint64_t>(b3) << 56);
}

Bytes pvr3(uint64_t format, uint32_t width, uint32_t height, uint32_t mipmaps, const Bytes& metadata,
           const Bytes& data, uint32_t flags = 0, int64_t metadataLength = -1) {
  // A PVR version 3 header, in order: tag and version byte, flags, the 64-bit format (low half
  // first), two zero fields, height, width, depth, surfaces, faces, level count and metadata
  // length.
  Bytes out = {'P', 'V', 'R', 3};
  putLe32(out, flags);
  putLe32(out, static_cast<uint32_t>(format));
  putLe32(out, static_cast<uint32_t>(format >> 32));
  putLe32(out, 0);
  putLe32(out, 0);
  putLe32(out, height);
  putLe32(out, width);
  // Depth, surface and face counts are one each, so every file here is a single 2D image.
  putLe32(out, 1);
  putLe32(out, 1);
  putLe32(out, 1);
  putLe32(out, mipmaps);
  // A negative metadataLength writes the real metadata size. The refusal tests pass a value that
  // is larger, or that wraps, with no metadata behind it.
  putLe32(out, metadataLength < 0 ? static_cast<uint32_t>(metadata.size())
                                  : static_cast<uint32_t>(metadataLength));
  out.insert(out.end(), metadata.begin(), metadata.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

TEST_F(ContainerTest, PvrV3SkipsMetadataAndReadsTheCountedLevels) {
  const Bytes data = sequence(4 * 2 * 2 + 2 * 2 * 2);  // RGB565 4 x 2, then 2 x 1 sized as 2 x 2
  // Thirteen bytes of metadata, an odd length, sit between the header and the data. The reader has
  // to skip exactly that many bytes for the pixels to come back unchanged.
  Image* image = load(pvr3(channels("rgb", 5, 6, 5), 4, 2, 2, Bytes(13, 0xAA), data));
  ASSERT_TRUE(ok_);
  EXPECT_EQ(image->getRenderPixelFormat(), PixelFormat::RGB565);
  EXPECT_TRUE(image->hasPremultipliedAlpha());  // whatever the flags say
  EXPECT_EQ(image->getWidth(), 4);
  EXPECT_EQ(image->getHeight(), 2);
  ASSERT_EQ(image->getLevelCount(), 2);
  // RGB565 takes 2 bytes a pixel: 4 × 2 × 2 = 16 bytes, then 8 bytes for the 2 × 1 level counted
  // as 2 × 2.
  EXPECT_EQ(image->getLevels()[0].length, 16);
  EXPECT_EQ(image->getLevels()[1].length, 8);
  EXPECT_EQ(Bytes(image->getPixelData(), image->getPixelData() + image->getPixelDataLength()), data);
}

TEST_F(ContainerTest, PvrV3FormatTable) {
  struct Case {
    uint64_t format;
    PixelFormat expected;
    size_t bytesPerPixel;
  } cases[] = {{channels("rgba", 8, 8, 8, 8), PixelFormat::RGBA8888, 4},
               {channels("rgba", 4, 4, 4, 4), PixelFormat::RGBA4444, 2},
               {channels("rgba", 5, 5, 5, 1), PixelFormat::RGB5A1, 2},
               {channels("rgb", 8, 8, 8), PixelFormat::RGB888, 3},
               {channels("a", 8), PixelFormat::A8, 1},
               {channels("l", 8), PixelFormat::I8, 1},
               {channels("la", 8, 8), PixelFormat::AI88, 2}};
  for (const Case& c : cases) {
    Image* image = new Image();
    // Every case is a 2 × 2 image with one level and no metadata, so only the format field
    // differs.
    const Bytes file = pvr3(c.format, 2, 2, 1, {}, sequence(4 * c.bytesPerPixel));
    EXPECT_TRUE(image->initWithImageData(file.data(), static_cast<int64_t>(file.size())));
    EXPECT_EQ(image->getRenderPixelFormat(), c.expected);
    image->release();
  }
}

TEST_F(ContainerTest, PvrV3Etc1IsDecodedToRgb) {
  // 8 x 4 ETC1: two blocks, each sized as a 2 x 2 grid (32 bytes). Flat colour 0x55 -> 85 + 2.
  Bytes data;
  // Four identical 8-byte blocks, 32 bytes in all, because each of the two 4 × 4 blocks of the 8 ×
  // 4 image is counted as a 2 × 2 grid.
  for (int i = 0; i < 4; ++i) data.insert(data.end(), {0x55, 0x55, 0x55, 0, 0, 0, 0, 0});
  Image* image = load(pvr3(6, 8, 4, 1, {}, data));
  ASSERT_TRUE(ok_);
  EXPECT_EQ(image->getRenderPixelFormat(), PixelFormat::RGB888);
  EXPECT_TRUE(image->getLevelsOwnBlocks());
  EXPECT_EQ(image->getPixelDataLength(), 8 * 4 * 3);
  EXPECT_EQ(Bytes(image->getPixelData(), image->getPixelData() + 3), (Bytes{87, 87, 87}));
}

TEST_F(ContainerTest, PvrV3RefusesBadHeadersAndShortData) {
  const uint64_t rgba = channels("rgba", 8, 8, 8, 8);
  // Each case differs from a loadable file in one thing. The metadata length points past the data
  // or wraps the 32-bit range, the level count is 0 or 17, a level is short or missing, or the
  // format is one the reader does not keep.
  const std::vector<std::pair<const char*, Bytes>> bad = {
      {"metadata past the end", pvr3(rgba, 1, 1, 1, {}, sequence(4), 0, 5)},
      {"metadata length wrapping", pvr3(rgba, 1, 1, 1, {}, sequence(4), 0, 0xFFFFFFF0)},
      {"seventeen levels", pvr3(rgba, 1, 1, 17, {}, sequence(17 * 16))},
      {"no levels", pvr3(rgba, 1, 1, 0, {}, sequence(16))},
      {"second level missing", pvr3(rgba, 4, 4, 2, {}, sequence(64))},
      {"first level short", pvr3(rgba, 4, 4, 1, {}, sequence(63))},
      {"S3TC code", pvr3(7, 4, 4, 1, {}, sequence(64))},
      {"unknown channels", pvr3(channels("rgba", 16, 16, 16, 16), 4, 4, 1, {}, sequence(128))},
      {"bgra without support", pvr3(channels("bgra", 8, 8, 8, 8), 1, 1, 1, {}, sequence(16))},
      {"ETC level short", pvr3(6, 8, 8, 1, {}, sequence(31))},
  };
  for (const auto& [name, file] : bad) EXPECT_FALSE(loads(file)) << name;
}

// PVRTC sides must be powers of two, or the level walk has no layout for them. A file that declares an
// 11526 x 13824 PVRTC image and holds one byte of data (a fuzzer's find, kept in fuzz/corpus/image_pvr) is
// refused without reserving the 600 MiB its decoded level would take.
TEST_F(ContainerTest, PvrtcOfSidesThatAreNotPowersOfTwoIsRefusedBeforeAnythingIsReserved) {
  const std::vector<std::pair<const char*, Bytes>> files = {
      {"version 3, 2 bpp", pvr3(0, 11526, 13824, 2, {}, {0xFF})},
      {"version 2, 2 bpp", pvr2(11526, 13824, 0x18, {0xFF})},
      {"version 2, 4 bpp", pvr2(4096, 12, 0x19, whitePvrtc(2))},
  };
  // Runs with and without PVRTC support, because the decoded path and the kept path must both
  // refuse these sides.
  for (const char* extensions : {"", kPvrtc}) {
    support(extensions);
    for (const auto& [name, file] : files) {
      SCOPED_TRACE(name);
      ::support::AllocationProbe probe;
      EXPECT_FALSE(loads(file));
      EXPECT_LT(probe.largest(), size_t{1} << 20);
    }
  }
}

// ---- PKM ----

Bytes pkm(uint16_t width, uint16_t height, const Bytes& blocks) {
  // Rounds each side up to a multiple of four, the ETC block side: 5 becomes 8 and 6 becomes 8.
  const uint16_t ew = static_cast<uint16_t>((width + 3) & ~3);
  const uint16_t eh = static_cast<uint16_t>((height + 3) & ~3);
  // A PKM header: the tag, two zero bytes, then four big-endian 16-bit sides, with the padded
  // sides first.
  Bytes out = {'P', 'K', 'M', ' ', '1', '0', 0, 0};
  for (uint16_t v : {ew, eh, width, height}) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
  }
  out.insert(out.end(), blocks.begin(), blocks.end());
  return out;
}

TEST_F(ContainerTest, PkmDecodesToRgb888AndRefusesShortOrEmptyImages) {
  Bytes blocks;
  // Four blocks cover the 8 × 8 padded area of a 5 × 6 image, one per 4 × 4 tile. Each block
  // repeats one byte in its first three positions and is zero elsewhere.
  for (uint8_t n : {0x11, 0x55, 0x99, 0xDD}) blocks.insert(blocks.end(), {n, n, n, 0, 0, 0, 0, 0});
  Image* image = load(pkm(5, 6, blocks));
  ASSERT_TRUE(ok_);
  EXPECT_EQ(image->getFileFormat(), ImageFormat::ETC);
  EXPECT_EQ(image->getRenderPixelFormat(), PixelFormat::RGB888);
  // The decoded buffer holds only the 5 × 6 pixels, 90 bytes, with the padding cut off.
  EXPECT_EQ(image->getPixelDataLength(), 5 * 6 * 3);
  const uint8_t* last = image->getPixelData() + (5 * 6 - 1) * 3;
  // The last pixel, at column 4 and row 5, lies in the fourth block, built from 0xDD. Its nibble
  // 13 expands to 221, and adding 2, as in the flat-colour PVR 3 case, gives 223.
  EXPECT_EQ(last[0], 223);

  // Refused when one byte short of the 32 block bytes, and refused with a zero width.
  EXPECT_FALSE(loads(pkm(5, 6, Bytes(blocks.begin(), blocks.end() - 1))));
  EXPECT_FALSE(loads(pkm(0, 4, blocks)));
  Image* direct = new Image();
  const Bytes file = pkm(4, 4, blocks);
  // A length of 15 is below the 16-byte PKM header, and the call fails.
  EXPECT_FALSE(direct->initWithETCData(file.data(), 15));
  direct->release();
}

// ---- DDS ----

Bytes dds(uint32_t width, uint32_t height, uint32_t mipmaps, const char* fourCc, const Bytes& data) {
  // A 128-byte DDS header, zero except for the fields the reader takes: the tag, the header size
  // 124 at offset 4, height at 12, width at 16, level count at 28 and the FourCC at 84.
  Bytes out(128, 0);
  std::memcpy(out.data(), "DDS ", 4);
  setLe32(out, 4, 124);
  setLe32(out, 12, height);
  setLe32(out, 16, width);
  setLe32(out, 28, mipmaps);
  std::memcpy(out.data() + 84, fourCc, 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Each 8-byte DXT1 block has colour as its first endpoint, a zero second endpoint and all-zero
// indices, so every pixel takes the first endpoint.
Bytes flatDxt1(uint16_t colour, size_t blocks) {
  Bytes out;
  for (size_t i = 0; i < blocks; ++i) {
    out.push_back(static_cast<uint8_t>(colour & 0xFF));
    out.push_back(static_cast<uint8_t>(colour >> 8));
    out.insert(out.end(), {0, 0, 0, 0, 0, 0});
  }
  return out;
}

TEST_F(ContainerTest, DdsWithoutS3tcDecodesEveryLevelIntoOneBlock) {
  // 8 x 4 DXT1, 4 levels: 8 x 4 (2 blocks), 4 x 2, 2 x 1, 1 x 1 (one block each).
  const Bytes data = flatDxt1(0xF800, 5);
  // Five blocks of 8 bytes, 40 in all: two for the 8 × 4 level and one each for the three smaller
  // levels.
  Image* image = load(dds(8, 4, 4, "DXT1", data));
  ASSERT_TRUE(ok_);
  EXPECT_EQ(image->getFileFormat(), ImageFormat::S3TC);
  EXPECT_EQ(image->getRenderPixelFormat(), PixelFormat::RGBA8888);
  ASSERT_EQ(image->getLevelCount(), 4);
  // Decoded levels take 4 bytes a pixel: 128, 32, 8 and 4 bytes, placed one after another.
  const int sizes[4] = {8 * 4 * 4, 4 * 2 * 4, 2 * 1 * 4, 1 * 1 * 4};
  const uint8_t* place = image->getPixelData();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(image->getLevels()[i].address, place);
    EXPECT_EQ(image->getLevels()[i].length, sizes[i]);
    // Even the levels smaller than a block are decoded.
    EXPECT_EQ(Bytes(place, place + 4), (Bytes{248, 0, 0, 255})) << "level " << i;
    place += sizes[i];
  }
  // The pixel data length is the sum of the levels, 172 bytes, so there is no gap between them.
  EXPECT_EQ(image->getPixelDataLength(), place - image->getPixelData());
}

TEST_F(ContainerTest, DdsWithS3tcKeepsTheBlocks) {
  support(kS3tc);
  // DXT5 blocks are 16 bytes: four for the 8 × 8 level, then one for 4 × 4 and one for 2 × 2, 96
  // bytes in all.
  const Bytes data = sequence(16 * 4 + 16 + 16);  // DXT5 8 x 8 (4 blocks), 4 x 4, 2 x 2
  Image* image = load(dds(8, 8, 3, "DXT5", data));
  ASSERT_TRUE(ok_);
  EXPECT_EQ(image->getRenderPixelFormat(), PixelFormat::S3TC_DXT5);
  EXPECT_TRUE(image->isCompressed());
  ASSERT_EQ(image->getLevelCount(), 3);
  EXPECT_EQ(image->getLevels()[0].length, 64);
  // The third level starts after 64 + 16 = 80 bytes, because kept blocks are neither decoded nor
  // moved.
  EXPECT_EQ(image->getLevels()[2].address, image->getPixelData() + 80);
  EXPECT_EQ(image->getLevels()[2].length, 16);
}

TEST_F(ContainerTest, DdsRefusesUnknownFormatsAndShortFiles) {
  // A complete header with no data; it is cut to 127 bytes below for the header-only case.
  const Bytes header = dds(4, 4, 1, "DXT1", {});
  const std::vector<std::pair<const char*, Bytes>> bad = {
      {"unknown FourCC", dds(4, 4, 1, "ATI2", sequence(16))},
      {"header only", Bytes(header.begin(), header.begin() + 127)},
      {"no level data", dds(4, 4, 1, "DXT1", {})},
      {"second level missing", dds(8, 8, 2, "DXT1", sequence(32))},
      {"seventeen levels", dds(65536, 1, 17, "DXT1", sequence(4096))},
      {"zero size", dds(0, 0, 1, "DXT1", sequence(8))},
  };
  for (const auto& [name, file] : bad) EXPECT_FALSE(loads(file)) << name;
  // A count of 0 means one level.
  EXPECT_TRUE(loads(dds(4, 4, 0, "DXT1", sequence(8))));
}

// ---- KTX ----

Bytes ktx(uint32_t internalFormat, uint32_t width, uint32_t height, uint32_t mipmaps, const Bytes& keyValues,
          const std::vector<Bytes>& levels, int64_t keyValueLength = -1) {
  // The twelve-byte KTX identifier plus the thirteen 4-byte fields below make a 64-byte header.
  Bytes out = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
  // The endianness field, written little-endian; the big-endian case below reverses these four
  // bytes.
  putLe32(out, 0x04030201);
  putLe32(out, 0);  // glType
  putLe32(out, 1);
  putLe32(out, 0);  // glFormat
  putLe32(out, internalFormat);
  putLe32(out, 0);
  putLe32(out, width);
  putLe32(out, height);
  putLe32(out, 0);
  putLe32(out, 0);
  putLe32(out, 1);
  putLe32(out, mipmaps);
  // A negative keyValueLength writes the real length. The refusal tests pass larger values.
  putLe32(out, keyValueLength < 0 ? static_cast<uint32_t>(keyValues.size())
                                  : static_cast<uint32_t>(keyValueLength));
  out.insert(out.end(), keyValues.begin(), keyValues.end());
  for (const Bytes& level : levels) {
    // Each level is preceded by its own 4-byte byte count.
    putLe32(out, static_cast<uint32_t>(level.size()));
    out.insert(out.end(), level.begin(), level.end());
  }
  return out;
}

TEST_F(ContainerTest, KtxAtcLevelsAreDecodedOrKept) {
  // ATC RGB 8 x 8: 4 blocks, then 4 x 4, 2 x 2, 1 x 1 (one block each). Flat colour C0 = C1.
  auto flat = [](size_t blocks) {
    Bytes out;
    // Every 8-byte block is the same, so every level decodes to one colour.
    for (size_t i = 0; i < blocks; ++i) out.insert(out.end(), {0x1F, 0x00, 0x00, 0xF8, 0, 0, 0, 0});
    return out;
  };
  const std::vector<Bytes> levels = {flat(4), flat(1), flat(1), flat(1)};
  // Eight bytes of key-value data are skipped before the first level's size field.
  const Bytes file = ktx(0x8C92, 8, 8, 4, Bytes(8, 0x33), levels);
  Image* image = load(file);
  ASSERT_TRUE(ok_);
  EXPECT_EQ(image->getFileFormat(), ImageFormat::ATITC);
  EXPECT_EQ(image->getRenderPixelFormat(), PixelFormat::RGBA8888);
  ASSERT_EQ(image->getLevelCount(), 4);
  // Even the 1 × 1 level is decoded, into 4 bytes.
  EXPECT_EQ(image->getLevels()[3].length, 4);
  EXPECT_EQ(Bytes(image->getLevels()[3].address, image->getLevels()[3].address + 4), (Bytes{248, 0, 0, 255}));

  // With ATC support, the same file keeps its levels, which point into the file's own layout.
  support(kAtitc);
  Image* kept = new Image();
  ASSERT_TRUE(kept->initWithImageData(file.data(), static_cast<int64_t>(file.size())));
  EXPECT_EQ(kept->getRenderPixelFormat(), PixelFormat::ATC_RGB);
  ASSERT_EQ(kept->getLevelCount(), 4);
  // Each level follows the previous one and its own 4-byte size.
  EXPECT_EQ(kept->getLevels()[1].address, kept->getPixelData() + 32 + 4);
  // Level 2 comes after level 0's 32 bytes, level 1's size field, level 1's 8 bytes and its own
  // size field: 32 + 4 + 8 + 4 = 48.
  EXPECT_EQ(kept->getLevels()[2].address, kept->getPixelData() + 32 + 4 + 8 + 4);
  EXPECT_EQ(Bytes(kept->getLevels()[1].address, kept->getLevels()[1].address + 8), flat(1));
  kept->release();
}

TEST_F(ContainerTest, KtxRefusesUnknownFormatsAndDataPastTheEnd) {
  // Sixteen bytes, one block of the 4 × 4 images below.
  const Bytes block(16, 0);
  const std::vector<std::pair<const char*, Bytes>> bad = {
      {"unknown format", ktx(0x8D64, 4, 4, 1, {}, {block})},
      {"key-value data past the end", ktx(0x8C93, 4, 4, 1, {}, {block}, 100)},
      {"key-value length wrapping", ktx(0x8C93, 4, 4, 1, {}, {block}, 0xFFFFFFFF)},
      {"level short", ktx(0x8C93, 4, 4, 1, {}, {Bytes(15, 0)})},
      {"second level missing", ktx(0x87EE, 8, 8, 2, {}, {Bytes(64, 0)})},
      {"header only", Bytes(63, 0xAB)},
      {"seventeen levels", ktx(0x8C92, 16384, 1, 17, {}, {Bytes(8 * 4096, 0)})},
      {"big-endian",
       [&] {
         Bytes b = ktx(0x8C92, 4, 4, 1, {}, {Bytes(8, 0)});
         // Bytes 12 to 15 are the endianness field; reversed, they declare a file of the other
         // byte order.
         std::reverse(b.begin() + 12, b.begin() + 16);
         return b;
       }()},
  };
  for (const auto& [name, file] : bad) EXPECT_FALSE(loads(file)) << name;
}

TEST_F(ContainerTest, KtxWithMipmapCountZeroHoldsItsBaseLevel) {
  // A level count of 0 reads one level. Without device support, the 16 bytes decode to 4 × 4 × 4 =
  // 64.
  Image* image = load(ktx(0x87EE, 4, 4, 0, {}, {Bytes(16, 0)}));
  ASSERT_TRUE(ok_);
  EXPECT_EQ(image->getLevelCount(), 1);
  EXPECT_EQ(image->getPixelDataLength(), 4 * 4 * 4);
}

// ---- Sizes ----

// Every container checks its declared size against the image's pixel budget, and against the GL's largest
// texture side once that is known, before it reads a level.
TEST_F(ContainerTest, EveryContainerKeepsToThePixelBudgetAndTheLargestTextureSide) {
  // 8 x 4 pixels; two 4 x 4 blocks where the format has blocks.
  const std::vector<std::pair<const char*, Bytes>> files = {
      {"PVR 2", pvr2(8, 4, 0x12, sequence(8 * 4 * 4))},
      {"PVR 3", pvr3(channels("rgba", 8, 8, 8, 8), 8, 4, 1, {}, sequence(8 * 4 * 4))},
      {"PKM", pkm(8, 4, sequence(16))},
      {"DDS", dds(8, 4, 1, "DXT1", sequence(16))},
      {"KTX", ktx(0x8C92, 8, 4, 1, {}, {sequence(16)})},
  };
  for (const auto& [name, file] : files) {
    SCOPED_TRACE(name);
    // The images are 8 × 4 = 32 pixels, so in every container a budget of 32 loads and 31 refuses.
    for (const int64_t budget : {32, 31}) {
      Image* image = new Image();
      image->setPixelBudget(budget);
      EXPECT_EQ(image->initWithImageData(file.data(), static_cast<int64_t>(file.size())), budget == 32);
      image->release();
    }
  }
  // support() must follow each change so the new maximum is gathered. A maximum of 8 admits the
  // 8-pixel width, and 4 does not.
  FakeGL::maxTextureSize = 8;
  support("");
  for (const auto& [name, file] : files) EXPECT_TRUE(loads(file)) << name;
  FakeGL::maxTextureSize = 4;
  support("");
  for (const auto& [name, file] : files) EXPECT_FALSE(loads(file)) << name;
}

// Without a budget of its own an image takes any picture the largest texture holds; before the GL is
// known it keeps to 4096 x 4096 pixels. A TGA header alone declares more than that, within 8192 a side:
// its load fails either way, for want of pixels, but only a budget that is too small refuses its size.
TEST_F(ContainerTest, TheDefaultPixelBudgetFollowsTheLargestTexture) {
  Bytes header(18, 0);
  header[2] = 2;                         // true colour
  header[12] = 0x00, header[13] = 0x20;  // 8192 wide
  header[14] = 0x01, header[15] = 0x10;  // 4097 high
  // 24 bits per pixel with no pixel data after the header, so every case fails. Only the log shows
  // whether the size was refused first.
  header[16] = 24;
  struct Case {
    const char* label;
    int maxTextureSize;  // 0: no GL information yet
    int64_t budget;
    bool sizeRefused;
  };
  // 8192 × 4097 is 33,562,624 pixels, above 4096 × 4096 = 16,777,216 and below 8192 × 8192 =
  // 67,108,864.
  const Case cases[] = {
      {"before the GL is known", 0, Image::kPixelBudgetWithoutGL, true},
      {"a GL of 4096", 4096, int64_t{4096} * 4096, true},
      {"a GL of 8192", 8192, int64_t{8192} * 8192, false},
      {"a GL beyond the largest side", 32768, int64_t{Image::kMaxSide} * Image::kMaxSide, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeGL::maxTextureSize = c.maxTextureSize;
    if (c.maxTextureSize == 0) {
      withoutGLInfo();
    } else {
      support("");
    }
    EXPECT_EQ(Image::defaultPixelBudget(), c.budget);
    // Static so the capture-free lambda below can reach it. It is cleared each round so that only
    // this load's lines are checked.
    static std::string logged;
    logged.clear();
    setLogForwarder([](const char* line) { logged += line; });
    EXPECT_FALSE(loads(header));
    // The forwarder is removed before the assertion, so no later log line is appended to the
    // string.
    setLogForwarder(nullptr);
    EXPECT_EQ(logged.find("8192 x 4097 pixels refused") != std::string::npos, c.sizeRefused) << logged;
  }
  // A budget set by the caller still holds whatever the GL.
  Image* image = new Image();
  image->setPixelBudget(64);
  // The value set by the caller is returned as it was set.
  EXPECT_EQ(image->getPixelBudget(), 64);
  image->release();
}

}  // namespace
}  // namespace mirelo
