// The texture containers of Image: PVR (versions 2 and 3), PKM, DDS and KTX. Compressed data stays
// compressed when the device takes the format; otherwise it is decoded here. Every level is checked
// against the bytes actually present before it is recorded or decoded.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "mirelo/foundation/Configuration.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/NumberUtils.h"
#include "mirelo/platform/Image.h"
#include "mirelo/platform/TextureDecoders.h"

namespace mirelo {

// Set through Image::setPVRImagesHavePremultipliedAlpha and read only by the version 2 loader;
// version 3 images are always marked premultiplied.
extern bool gPvrImagesHavePremultipliedAlpha;

namespace {

// Both PVR versions have a 52-byte header.
constexpr size_t kPvrHeaderSize = 52;
// DDS is a 4-byte magic followed by a 124-byte header, so the data starts at byte 128.
constexpr size_t kDdsHeaderSize = 128;
constexpr size_t kKtxHeaderSize = 64;

// Assembles the value byte by byte, so the result does not depend on the host's byte order or on
// alignment.
uint32_t readLe32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t readLe64(const unsigned char* p) {
  return readLe32(p) | (static_cast<uint64_t>(readLe32(p + 4)) << 32);
}

// Gives the next mipmap side, never below 1. For example, 5 becomes 2, then 1, and stays 1.
uint32_t halve(uint32_t v) {
  return std::max(v / 2, 1u);
}

// Builds a PVR version 3 pixel format for uncompressed data: channel letters in the low four
// bytes, bits per channel in the high four. For example, "rgb" with 5, 6, 5, 0 puts 'r', 'g', 'b'
// and 0 in bytes 0 to 3, then 5, 6, 5 and 0 in bytes 4 to 7.
constexpr uint64_t pvr3Uncompressed(const char* channels, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  uint64_t value = 0;
  for (int i = 0; i < 4 && channels[i] != '\0'; ++i) value |= static_cast<uint64_t>(channels[i]) << (8 * i);
  return value | (static_cast<uint64_t>(b0) << 32) | (static_cast<uint64_t>(b1) << 40) |
         (static_cast<uint64_t>(b2) << 48) | (static_cast<uint64_t>(b3) << 56);
}

// Named separately because BGRA8888 needs a device check before it is accepted.
constexpr uint64_t kPvr3Bgra8888 = pvr3Uncompressed("bgra", 8, 8, 8, 8);
// The compressed formats use plain small numbers with the high 32 bits zero, so they cannot
// collide with the uncompressed values built above.
constexpr uint64_t kPvr3Pvrtc2Rgb = 0;
constexpr uint64_t kPvr3Pvrtc2Rgba = 1;
constexpr uint64_t kPvr3Pvrtc4Rgb = 2;
constexpr uint64_t kPvr3Pvrtc4Rgba = 3;
constexpr uint64_t kPvr3Etc1 = 6;

// Keyed by the low byte of the version 2 flags field.
const std::map<uint32_t, PixelFormat> kPvr2Formats = {
    {0x10, PixelFormat::RGBA4444}, {0x11, PixelFormat::RGB5A1},  {0x12, PixelFormat::RGBA8888},
    {0x13, PixelFormat::RGB565},   {0x15, PixelFormat::RGB888},  {0x16, PixelFormat::I8},
    {0x17, PixelFormat::AI88},     {0x18, PixelFormat::PVRTC2A}, {0x19, PixelFormat::PVRTC4A},
    {0x1A, PixelFormat::BGRA8888}, {0x1B, PixelFormat::A8},
};

const std::map<uint64_t, PixelFormat> kPvr3Formats = {
    {kPvr3Bgra8888, PixelFormat::BGRA8888},
    {pvr3Uncompressed("rgba", 8, 8, 8, 8), PixelFormat::RGBA8888},
    {pvr3Uncompressed("rgba", 4, 4, 4, 4), PixelFormat::RGBA4444},
    {pvr3Uncompressed("rgba", 5, 5, 5, 1), PixelFormat::RGB5A1},
    {pvr3Uncompressed("rgb", 5, 6, 5, 0), PixelFormat::RGB565},
    {pvr3Uncompressed("rgb", 8, 8, 8, 0), PixelFormat::RGB888},
    {pvr3Uncompressed("a", 8, 0, 0, 0), PixelFormat::A8},
    {pvr3Uncompressed("l", 8, 0, 0, 0), PixelFormat::I8},
    {pvr3Uncompressed("la", 8, 8, 0, 0), PixelFormat::AI88},
    {kPvr3Pvrtc2Rgb, PixelFormat::PVRTC2},
    {kPvr3Pvrtc2Rgba, PixelFormat::PVRTC2A},
    {kPvr3Pvrtc4Rgb, PixelFormat::PVRTC4},
    {kPvr3Pvrtc4Rgba, PixelFormat::PVRTC4A},
    {kPvr3Etc1, PixelFormat::ETC},
};

// What the device's GL takes, as Configuration reports it.
struct TextureFormatSupport {
  bool pvrtc = false;
  bool s3tc = false;
  bool atitc = false;
  bool bgra8888 = false;
  bool npot = false;
};

// Reads the device's capabilities once per load, so every check within one container sees the same
// answers.
TextureFormatSupport deviceSupport() {
  const Configuration* config = Configuration::getInstance();
  TextureFormatSupport support;
  support.pvrtc = config->supportsPVRTC();
  support.s3tc = config->supportsS3TC();
  support.atitc = config->supportsATITC();
  support.bgra8888 = config->supportsBGRA8888();
  support.npot = config->supportsNPOT();
  return support;
}

bool isPvrtc(PixelFormat format) {
  return format == PixelFormat::PVRTC2 || format == PixelFormat::PVRTC2A || format == PixelFormat::PVRTC4 ||
         format == PixelFormat::PVRTC4A;
}
bool isTwoBpp(PixelFormat format) {
  return format == PixelFormat::PVRTC2 || format == PixelFormat::PVRTC2A;
}

// What the device can take for a format read from a file.
PixelFormat deviceFormatFor(PixelFormat format, const TextureFormatSupport& support) {
  // PVRTC is kept compressed only if the device takes it; otherwise every PVRTC variant is decoded
  // to RGBA8888.
  if (isPvrtc(format)) return support.pvrtc ? format : PixelFormat::RGBA8888;
  // ETC1 is never uploaded compressed (Configuration never reports it), so it is always decoded.
  if (format == PixelFormat::ETC) return PixelFormat::RGB888;
  // Uncompressed formats pass through unchanged; BGRA8888 is checked by the callers.
  return format;
}

// How one level of a PVR file is stored and what becomes of it.
struct PvrLevelRule {
  // Uncompressed data counts as blocks of 1 x 1.
  uint32_t blockWidth = 1;
  uint32_t blockHeight = 1;
  int32_t bits = 0;          // bits per pixel of the stored data
  bool decodePvrtc = false;  // decode to RGBA
  bool decodeEtc = false;    // decode to RGB
};

// The block size and bits depend on the format stored in the file, while the decode flags depend
// on whether the device format differs from it.
PvrLevelRule pvrLevelRule(PixelFormat fileFormat, PixelFormat deviceFormat) {
  PvrLevelRule rule;
  if (isPvrtc(fileFormat)) {
    rule.blockWidth = isTwoBpp(fileFormat) ? 8 : 4;
    rule.blockHeight = 4;
    rule.bits = isTwoBpp(fileFormat) ? 2 : 4;
    rule.decodePvrtc = !isPvrtc(deviceFormat);
  } else if (fileFormat == PixelFormat::ETC) {
    rule.blockWidth = 4;
    rule.blockHeight = 4;
    rule.bits = 4;
    rule.decodeEtc = true;
  } else {
    // For uncompressed data deviceFormatFor returns the file's format, so these bits describe the
    // stored pixels.
    rule.bits = pixelFormatBitsPerPixel(deviceFormat);
  }
  return rule;
}

// PVRTC blocks are laid out only for sides that are powers of two: other sides have no level layout at all.
bool hasPvrtcLayout(PixelFormat fileFormat, uint32_t width, uint32_t height) {
  // Non-PVRTC formats always pass.
  return !isPvrtc(fileFormat) || (isPowerOfTwo(width) && isPowerOfTwo(height));
}

// Bytes a level must at least hold for its pixels to be there.
size_t pvrLevelMinimum(PixelFormat fileFormat, const PvrLevelRule& rule, uint32_t w, uint32_t h) {
  if (isPvrtc(fileFormat)) return pvrtcDataSize(w, h, isTwoBpp(fileFormat));
  if (fileFormat == PixelFormat::ETC) return etc1DataSize(w, h);
  // For example, RGB565 at 10 x 6 needs 10 x 6 x 16 / 8 = 120 bytes.
  return static_cast<size_t>(w) * h * static_cast<size_t>(rule.bits) / 8;
}

}  // namespace

// Empties the image so a refused container leaves nothing behind. Decoded level blocks must be
// freed first with PvrWalk::freeDecoded, since levelsOwnBlocks_ is still false here and
// releasePixels would free only pixelData_.
bool Image::failContainer(const char* kind, const char* reason) {
  logMessage("Image: %s data refused: %s", kind, reason);
  releasePixels();
  return false;
}

// ---------------------------------------------------------------------------------------------------------
// PVR

bool Image::initWithPVRData(const unsigned char* bytes, size_t length) {
  // Each version checks its own tag and returns false at once on a mismatch, so bytes of the other
  // version fall through to the second loader.
  if (initWithPVRv2Data(bytes, length)) return true;
  return initWithPVRv3Data(bytes, length);
}

namespace {

// Walks the levels of a PVR file. Decoded levels own their blocks; the caller frees them on failure.
struct PvrWalk {
  // Points at the image's levels_ and levelCount_, so each accepted level is recorded in the image
  // directly.
  MipmapLevel* levels;
  int32_t* levelCount;
  // Set once any level has been decoded into a block of its own. The rule is fixed for the whole
  // file, so then every level has its own block.
  bool decoded = false;
  const char* error = nullptr;

  bool step(unsigned char* data, size_t dataLength, size_t* offset, PixelFormat fileFormat,
            const PvrLevelRule& rule, uint32_t w, uint32_t h) {
    // This refuses a 17th level, which also ends the version 2 loop, since that loop is bounded
    // only by the data length.
    if (*levelCount >= Image::kMaxLevels) {
      error = "more than 16 mipmap levels";
      return false;
    }
    // Each level counts at least 2 x 2 blocks. For example, PVRTC4 at 64 x 64 gives 16 x 16 blocks
    // of 8 bytes, 2048 bytes, and at 4 x 4 it still gives 2 x 2 blocks, 32 bytes.
    const uint64_t across = std::max<uint64_t>(w / rule.blockWidth, 2);
    const uint64_t down = std::max<uint64_t>(h / rule.blockHeight, 2);
    // For example, a 4-bit 4 x 4 block is 4 x 4 x 4 / 8 = 8 bytes, and a 2-bit 8 x 4 block is also
    // 8.
    const uint64_t blockBytes = static_cast<uint64_t>(rule.blockWidth) * rule.blockHeight * rule.bits / 8;
    const size_t remaining = dataLength - *offset;
    // Callers keep offset within dataLength, so remaining cannot wrap. The size is clamped to what
    // is left, and the minimum check below decides whether that is enough.
    const size_t size = static_cast<size_t>(std::min<uint64_t>(across * down * blockBytes, remaining));
    // The headers have refused PVRTC sides without a layout, and halving keeps a power of two one, so every
    // level here has a minimum; a level short of it is refused before a decoded block is reserved for it.
    if (size < pvrLevelMinimum(fileFormat, rule, w, h)) {
      error = "a mipmap level runs past the end of the data";
      return false;
    }
    MipmapLevel& level = levels[*levelCount];
    // A decoded level is allocated at its full pixel size, 4 bytes a pixel for PVRTC and 3 for
    // ETC1.
    if (rule.decodePvrtc || rule.decodeEtc) {
      const size_t pixelBytes = rule.decodePvrtc ? 4 : 3;
      const size_t decodedLength = static_cast<size_t>(w) * h * pixelBytes;
      auto* block = static_cast<unsigned char*>(std::malloc(decodedLength));
      if (block == nullptr) {
        error = "out of memory";
        return false;
      }
      // decodeEtc1Image reports success with 0; its last two arguments are 3 bytes a pixel and a
      // row stride of w x 3.
      const bool ok = rule.decodePvrtc
                          ? decodePvrtcImage(data + *offset, size, w, h, block, isTwoBpp(fileFormat))
                          : decodeEtc1Image(data + *offset, size, block, w, h, 3, w * 3) == 0;
      if (!ok) {
        std::free(block);
        error = "a compressed level does not decode";
        return false;
      }
      level.address = block;
      level.length = static_cast<int32_t>(decodedLength);
      decoded = true;
    } else {
      // An undecoded level points into the caller's copy of the data and owns nothing.
      level.address = data + *offset;
      level.length = static_cast<int32_t>(size);
    }
    // The count and offset advance only once the level is fully accepted, so a failed step leaves
    // earlier levels intact for freeDecoded.
    ++*levelCount;
    *offset += size;
    return true;
  }

  void freeDecoded() {
    // Without decoding, the levels point into pixelData_, which the caller releases as one block.
    if (!decoded) return;
    for (int32_t i = 0; i < *levelCount; ++i) {
      std::free(levels[i].address);
      levels[i] = MipmapLevel{};
    }
    *levelCount = 0;
  }
};

}  // namespace

bool Image::initWithPVRv2Data(const unsigned char* bytes, size_t length) {
  // Returns false without logging and without touching the image when the tag is absent, so
  // initWithPVRData can go on to try version 3.
  if (bytes == nullptr || length < kPvrHeaderSize || std::memcmp(bytes + 44, "PVR!", 4) != 0) return false;
  releasePixels();
  const uint32_t height = readLe32(bytes + 4);
  const uint32_t width = readLe32(bytes + 8);
  // Only the low byte of the flags names the pixel type; the upper bits hold other flags.
  const uint32_t pixelType = readLe32(bytes + 16) & 0xFF;
  const uint32_t dataLength = readLe32(bytes + 20);
  const TextureFormatSupport support = deviceSupport();
  // Set before the checks; releasePixels does not reset it.
  premultipliedAlpha_ = gPvrImagesHavePremultipliedAlpha;

  if (!acceptsSize("PVR", width, height)) return false;
  // A device without non-power-of-two support needs both sides to be powers of two.
  if (!support.npot && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
    return failContainer("PVR", "sizes must be powers of two on this device");
  }
  const auto found = kPvr2Formats.find(pixelType);
  if (found == kPvr2Formats.end()) return failContainer("PVR", "unsupported pixel type");
  if (found->second == PixelFormat::BGRA8888 && !support.bgra8888) {
    return failContainer("PVR", "BGRA8888 is not supported on this device");
  }
  const PixelFormat fileFormat = found->second;
  if (!hasPvrtcLayout(fileFormat, width, height)) {
    return failContainer("PVR", "PVRTC sides must be powers of two");
  }
  // Formats with no bit count, and so no texture format, are refused on the next line.
  const PixelFormat format = deviceFormatFor(fileFormat, support);
  if (pixelFormatBitsPerPixel(format) == 0) return failContainer("PVR", "no texture format for the data");
  // The header test above guarantees length is at least 52, so this cannot wrap.
  const size_t present = length - kPvrHeaderSize;
  // The declared length may be smaller than the bytes present, but never larger.
  if (dataLength > present) return failContainer("PVR", "the data length exceeds the file");

  renderPixelFormat_ = format;
  // The whole tail after the header is copied, but the level walk below reads only up to
  // dataLength.
  pixelDataLength_ = static_cast<int64_t>(present);
  // At least one byte is allocated, so an empty tail still gets a real block; that case then ends
  // with "no image data".
  pixelData_ = static_cast<unsigned char*>(std::malloc(std::max<size_t>(present, 1)));
  if (pixelData_ == nullptr) return failContainer("PVR", "out of memory");
  std::memcpy(pixelData_, bytes + kPvrHeaderSize, present);
  width_ = static_cast<int32_t>(width);
  height_ = static_cast<int32_t>(height);

  const PvrLevelRule rule = pvrLevelRule(fileFormat, format);
  PvrWalk walk{levels_, &levelCount_};
  size_t offset = 0;
  uint32_t w = width;
  uint32_t h = height;
  // Every step either consumes at least its level's minimum, which is positive for these formats,
  // or fails, so the loop ends.
  while (offset < dataLength) {
    if (!walk.step(pixelData_, dataLength, &offset, fileFormat, rule, w, h)) {
      walk.freeDecoded();
      return failContainer("PVR", walk.error);
    }
    w = halve(w);
    h = halve(h);
  }
  // A declared data length of 0 leaves no levels.
  if (levelCount_ == 0) return failContainer("PVR", "no image data");
  // The copied file data is no longer needed once every level has its own decoded block.
  // pixelData_ then becomes level 0, and levelsOwnBlocks_ tells releasePixels to free each level.
  if (walk.decoded) {
    std::free(pixelData_);
    pixelData_ = levels_[0].address;
    pixelDataLength_ = levels_[0].length;
    levelsOwnBlocks_ = true;
  }
  return true;
}

bool Image::initWithPVRv3Data(const unsigned char* bytes, size_t length) {
  if (bytes == nullptr || length < kPvrHeaderSize || std::memcmp(bytes, "PVR\x03", 4) != 0) return false;
  releasePixels();
  // Version 3 fields: a 64-bit pixel format at 8, height at 24, width at 28, mipmap count at 44
  // and metadata length at 48.
  const uint64_t pixelFormat = readLe64(bytes + 8);
  const uint32_t height = readLe32(bytes + 24);
  const uint32_t width = readLe32(bytes + 28);
  const uint32_t mipmapCount = readLe32(bytes + 44);
  const uint32_t metadataLength = readLe32(bytes + 48);
  const TextureFormatSupport support = deviceSupport();

  const auto found = kPvr3Formats.find(pixelFormat);
  if (found == kPvr3Formats.end()) return failContainer("PVR", "unsupported pixel format");
  if (pixelFormat == kPvr3Bgra8888 && !support.bgra8888) {
    return failContainer("PVR", "BGRA8888 is not supported on this device");
  }
  const PixelFormat fileFormat = found->second;
  const PixelFormat format = deviceFormatFor(fileFormat, support);
  if (pixelFormatBitsPerPixel(format) == 0) return failContainer("PVR", "no texture format for the data");
  if (!acceptsSize("PVR", width, height)) return false;
  if (!hasPvrtcLayout(fileFormat, width, height)) {
    return failContainer("PVR", "PVRTC sides must be powers of two");
  }
  // This guarantees the pixel data length computed below cannot wrap.
  if (metadataLength > length - kPvrHeaderSize) return failContainer("PVR", "metadata runs past the end");
  // The count must be from 1 to 16, checked before anything is allocated.
  if (mipmapCount == 0 || mipmapCount > static_cast<uint32_t>(kMaxLevels)) {
    return failContainer("PVR", "mipmap count out of range");
  }

  // Version 3 images are always marked premultiplied, whatever the global says.
  premultipliedAlpha_ = true;
  renderPixelFormat_ = format;
  // Pixel data starts after the header and the metadata.
  const size_t present = length - kPvrHeaderSize - metadataLength;
  pixelDataLength_ = static_cast<int64_t>(present);
  pixelData_ = static_cast<unsigned char*>(std::malloc(std::max<size_t>(present, 1)));
  if (pixelData_ == nullptr) return failContainer("PVR", "out of memory");
  std::memcpy(pixelData_, bytes + kPvrHeaderSize + metadataLength, present);
  width_ = static_cast<int32_t>(width);
  height_ = static_cast<int32_t>(height);

  const PvrLevelRule rule = pvrLevelRule(fileFormat, format);
  PvrWalk walk{levels_, &levelCount_};
  size_t offset = 0;
  uint32_t w = width;
  uint32_t h = height;
  // Exactly mipmapCount levels are read; any bytes after the last level are ignored.
  for (uint32_t i = 0; i < mipmapCount; ++i) {
    if (!walk.step(pixelData_, present, &offset, fileFormat, rule, w, h)) {
      walk.freeDecoded();
      return failContainer("PVR", walk.error);
    }
    w = halve(w);
    h = halve(h);
  }
  if (walk.decoded) {
    std::free(pixelData_);
    pixelData_ = levels_[0].address;
    pixelDataLength_ = levels_[0].length;
    levelsOwnBlocks_ = true;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------------------
// PKM (ETC1), always decoded to RGB888.

bool Image::initWithETCData(const unsigned char* bytes, size_t length) {
  // ETC1 is never kept compressed, so the blocks are always decoded to RGB888.
  if (!isPkmHeader(bytes, length)) return false;
  releasePixels();
  const uint32_t width = pkmWidth(bytes);
  const uint32_t height = pkmHeight(bytes);
  if (!acceptsSize("PKM", width, height)) return false;
  if (length - kPkmHeaderSize < etc1DataSize(width, height)) {
    return failContainer("PKM", "the blocks are shorter than the image");
  }
  // 3 bytes a pixel; for example, 10 x 6 gives 180 bytes.
  const size_t size = static_cast<size_t>(width) * 3 * height;
  pixelData_ = static_cast<unsigned char*>(std::malloc(size));
  if (pixelData_ == nullptr) return failContainer("PKM", "out of memory");
  // Any non-zero result is a failure; the format is 3 bytes a pixel with a row stride of width x
  // 3.
  if (decodeEtc1Image(bytes + kPkmHeaderSize, length - kPkmHeaderSize, pixelData_, width, height, 3,
                      width * 3) != 0) {
    return failContainer("PKM", "the blocks are shorter than the image");
  }
  width_ = static_cast<int32_t>(width);
  height_ = static_cast<int32_t>(height);
  pixelDataLength_ = static_cast<int64_t>(size);
  renderPixelFormat_ = PixelFormat::RGB888;
  return true;
}

// ---------------------------------------------------------------------------------------------------------
// DDS (S3TC) and KTX (ATITC) share the level walk: block-compressed levels, halved until 1 x 1.

namespace {

// Each level's decoded size comes from w and h, its compressed size from size.
struct BlockLevel {
  uint32_t w, h;
  size_t offset;  // of the compressed data, from the first level
  size_t size;    // compressed bytes
};

// Lays out up to count levels; false when one of them runs past available bytes. gap is what sits
// between consecutive levels (KTX puts each level's size in front of it).
bool layOutBlockLevels(uint32_t width, uint32_t height, uint32_t count, size_t blockBytes, size_t available,
                       size_t gap, BlockLevel* out, int32_t* outCount) {
  // Each level is rounded up to whole 4 x 4 blocks. For example, DXT1 (8-byte blocks) at 10 x 6
  // gives 3 x 2 blocks, 48 bytes, then 5 x 3 gives 16, 2 x 1 gives 8, and 1 x 1 gives 8 before the
  // walk stops.
  uint32_t w = width;
  uint32_t h = height;
  size_t offset = 0;
  int32_t n = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // Halving one side can reach 0 while the other is still larger; such a level counts as 1.
    const uint32_t lw = std::max(w, 1u);
    const uint32_t lh = std::max(h, 1u);
    const size_t size = blockBytes * ((lw + 3) / 4) * ((lh + 3) / 4);
    // The offset test comes first so that available - offset cannot wrap.
    if (offset > available || size > available - offset) return false;
    out[n++] = {lw, lh, offset, size};
    offset += size;
    // The walk stops at 1 x 1 even when the header declares more levels, so outCount can be
    // smaller than count.
    if (w < 2 && h < 2) break;
    // A gap is skipped only between levels, never after the last one.
    if (i + 1 < count) {
      if (gap > available - offset) return false;
      offset += gap;
    }
    w /= 2;
    h /= 2;
  }
  *outCount = n;
  return true;
}

using BlockDecoder = bool (*)(const uint8_t* blocks, size_t length, uint8_t* output, uint32_t width,
                              uint32_t height, int kind);

// Fills an image's pixel block and levels from laid-out block-compressed levels: kept as they are when
// the GPU takes the format, otherwise decoded level by level into RGBA8888. False when memory runs out.
bool storeBlockLevels(const unsigned char* data, size_t available, const BlockLevel* layout, int32_t count,
                      bool keepCompressed, BlockDecoder decode, int kind, unsigned char*& pixelData,
                      int64_t& pixelDataLength, MipmapLevel* levels) {
  // All available bytes are copied, gaps included, and each level points at its own offset within
  // the copy.
  if (keepCompressed) {
    pixelData = static_cast<unsigned char*>(std::malloc(available));
    if (pixelData == nullptr) return false;
    std::memcpy(pixelData, data, available);
    pixelDataLength = static_cast<int64_t>(available);
    for (int32_t i = 0; i < count; ++i) {
      levels[i] = {pixelData + layout[i].offset, static_cast<int32_t>(layout[i].size)};
    }
    return true;
  }
  size_t total = 0;
  // For example, levels of 10 x 6, 5 x 3, 2 x 1 and 1 x 1 take 240 + 60 + 8 + 4 = 312 bytes of
  // RGBA8888.
  for (int32_t i = 0; i < count; ++i) total += static_cast<size_t>(layout[i].w) * layout[i].h * 4;
  pixelData = static_cast<unsigned char*>(std::calloc(total, 1));
  if (pixelData == nullptr) return false;
  pixelDataLength = static_cast<int64_t>(total);
  size_t place = 0;
  for (int32_t i = 0; i < count; ++i) {
    const size_t size = static_cast<size_t>(layout[i].w) * layout[i].h * 4;
    decode(data + layout[i].offset, layout[i].size, pixelData + place, layout[i].w, layout[i].h, kind);
    levels[i] = {pixelData + place, static_cast<int32_t>(size)};
    place += size;
  }
  return true;
}

}  // namespace

bool Image::initWithS3TCData(const unsigned char* bytes, size_t length) {
  if (bytes == nullptr) return false;
  releasePixels();
  if (length < kDdsHeaderSize) return failContainer("DDS", "shorter than its header");
  // Offsets count the 4-byte magic: height at 12, width at 16, mipmap count at 28, and the pixel
  // format's four-character code at 84.
  const uint32_t height = readLe32(bytes + 12);
  const uint32_t width = readLe32(bytes + 16);
  uint32_t mipmapCount = readLe32(bytes + 28);
  // A count of 0 or 1 both mean a single level.
  if (mipmapCount <= 1) mipmapCount = 1;
  int kind = 0;
  // DXT1 uses 8-byte blocks; DXT3 and DXT5 use 16-byte blocks.
  if (std::memcmp(bytes + 84, "DXT1", 4) == 0) kind = 1;
  if (std::memcmp(bytes + 84, "DXT3", 4) == 0) kind = 3;
  if (std::memcmp(bytes + 84, "DXT5", 4) == 0) kind = 5;
  if (kind == 0) return failContainer("DDS", "not DXT1, DXT3 or DXT5");
  if (!acceptsSize("DDS", width, height)) return false;
  if (mipmapCount > static_cast<uint32_t>(kMaxLevels)) return failContainer("DDS", "more than 16 levels");

  const unsigned char* data = bytes + kDdsHeaderSize;
  const size_t available = length - kDdsHeaderSize;
  BlockLevel layout[kMaxLevels];
  int32_t count = 0;
  // The DDS levels follow one another directly, so the gap is 0.
  if (!layOutBlockLevels(width, height, mipmapCount, kind == 1 ? 8 : 16, available, 0, layout, &count)) {
    return failContainer("DDS", "a mipmap level runs past the end of the file");
  }
  width_ = static_cast<int32_t>(width);
  height_ = static_cast<int32_t>(height);
  const TextureFormatSupport support = deviceSupport();
  // The levels stay compressed if the device reports S3TC, and are otherwise decoded to RGBA8888.
  if (!storeBlockLevels(data, available, layout, count, support.s3tc, decodeS3tcImage, kind, pixelData_,
                        pixelDataLength_, levels_)) {
    return failContainer("DDS", "out of memory");
  }
  const PixelFormat compressedFormat = kind == 1   ? PixelFormat::S3TC_DXT1
                                       : kind == 3 ? PixelFormat::S3TC_DXT3
                                                   : PixelFormat::S3TC_DXT5;
  renderPixelFormat_ = support.s3tc ? compressedFormat : PixelFormat::RGBA8888;
  levelCount_ = count;
  return true;
}

bool Image::initWithATITCData(const unsigned char* bytes, size_t length) {
  if (bytes == nullptr) return false;
  releasePixels();
  if (length < kKtxHeaderSize) return failContainer("KTX", "shorter than its header");
  // Only files written in the reader's byte order are accepted, so every field can be read as
  // little-endian.
  if (readLe32(bytes + 12) != 0x04030201) return failContainer("KTX", "not little-endian");
  // KTX fields: internal format at 28, width at 36, height at 40, mipmap count at 56 and key-value
  // length at 60.
  const uint32_t internalFormat = readLe32(bytes + 28);
  const uint32_t width = readLe32(bytes + 36);
  const uint32_t height = readLe32(bytes + 40);
  uint32_t mipmapCount = readLe32(bytes + 56);
  const uint32_t keyValueBytes = readLe32(bytes + 60);
  int kind = 0;
  PixelFormat compressedFormat = PixelFormat::NONE;
  // Only the three ATC internal formats are accepted. The first uses 8-byte blocks, the two alpha
  // variants 16-byte blocks.
  switch (internalFormat) {
    case 0x8C92:
      kind = 1;
      compressedFormat = PixelFormat::ATC_RGB;
      break;
    case 0x8C93:
      kind = 3;
      compressedFormat = PixelFormat::ATC_EXPLICIT_ALPHA;
      break;
    case 0x87EE:
      kind = 5;
      compressedFormat = PixelFormat::ATC_INTERPOLATED_ALPHA;
      break;
    default:
      return failContainer("KTX", "not an ATC format");
  }
  if (!acceptsSize("KTX", width, height)) return false;
  // A count of 0 means only the base level is stored (the rest are to be generated).
  if (mipmapCount == 0) mipmapCount = 1;
  if (mipmapCount > static_cast<uint32_t>(kMaxLevels)) return failContainer("KTX", "more than 16 levels");
  // The key-value data must fit, and 4 more bytes must remain for the first level's size. Written
  // so neither subtraction can wrap.
  if (keyValueBytes > length - kKtxHeaderSize || length - kKtxHeaderSize - keyValueBytes < 4) {
    return failContainer("KTX", "key-value data runs past the end");
  }
  // The first level starts after the header, the key-value data and that level's 4-byte size.
  const size_t firstLevel = kKtxHeaderSize + keyValueBytes + 4;
  const unsigned char* data = bytes + firstLevel;
  const size_t available = length - firstLevel;
  BlockLevel layout[kMaxLevels];
  int32_t count = 0;
  // Each later level is preceded by its own 4-byte size, hence a gap of 4.
  if (!layOutBlockLevels(width, height, mipmapCount, kind == 1 ? 8 : 16, available, 4, layout, &count)) {
    return failContainer("KTX", "a mipmap level runs past the end of the file");
  }
  width_ = static_cast<int32_t>(width);
  height_ = static_cast<int32_t>(height);
  const TextureFormatSupport support = deviceSupport();
  if (!storeBlockLevels(data, available, layout, count, support.atitc, decodeAtcImage, kind, pixelData_,
                        pixelDataLength_, levels_)) {
    return failContainer("KTX", "out of memory");
  }
  renderPixelFormat_ = support.atitc ? compressedFormat : PixelFormat::RGBA8888;
  levelCount_ = count;
  return true;
}

}  // namespace mirelo
