#pragma once

#include <cstddef>
#include <cstdint>

// CPU decoders for the compressed texture formats a device may lack. Each takes the length of its input
// and never reads past it; output buffers belong to the caller.
namespace mirelo {

// PKM (ETC1 file) header: 16 bytes, big-endian 16-bit fields.
constexpr size_t kPkmHeaderSize = 16;

// True when length holds a PKM header with magic "PKM 10", format 0 (ETC1 RGB) and encoded sizes that
// are the real sizes rounded up to whole blocks.
bool isPkmHeader(const uint8_t* bytes, size_t length);
// The width and height fields of a PKM header (bytes must hold at least kPkmHeaderSize bytes).
uint16_t pkmWidth(const uint8_t* bytes);
uint16_t pkmHeight(const uint8_t* bytes);

// Bytes of compressed data a width x height image needs in each format.
size_t etc1DataSize(uint32_t width, uint32_t height);
size_t s3tcDataSize(uint32_t width, uint32_t height, int kind);
size_t atcDataSize(uint32_t width, uint32_t height, int kind);
// 0 when the sizes are not powers of two.
size_t pvrtcDataSize(uint32_t width, uint32_t height, bool twoBitsPerPixel);

// ETC1 blocks to RGB888 (pixelSize 3) or little-endian RGB565 (pixelSize 2), rows strideBytes apart.
// Returns 0 on success, -1 for another pixel size or when the blocks are fewer than the image needs.
int decodeEtc1Image(const uint8_t* blocks, size_t length, uint8_t* output, uint32_t width, uint32_t height,
                    int pixelSize, uint32_t strideBytes);

// S3TC blocks (kind 1 = DXT1, 3 = DXT3, 5 = DXT5) to RGBA8888 with rows width pixels apart. Blocks are
// read row by row, ceil(width / 4) to a row; edge blocks are clipped to the image. Decoding stops at the
// end of the data; pixels not reached keep what the caller put there. False for an unknown kind.
bool decodeS3tcImage(const uint8_t* blocks, size_t length, uint8_t* output, uint32_t width, uint32_t height,
                     int kind);

// ATC blocks (kind 1 = RGB, 3 = explicit alpha, 5 = interpolated alpha), laid out as for S3TC.
bool decodeAtcImage(const uint8_t* blocks, size_t length, uint8_t* output, uint32_t width, uint32_t height,
                    int kind);

// PVRTC (4 or 2 bits per pixel) to RGBA8888, width x height, top row first. False when a size is not a
// power of two or the data is shorter than the block grid; the output is then untouched.
bool decodePvrtcImage(const uint8_t* blocks, size_t length, uint32_t width, uint32_t height, uint8_t* output,
                      bool twoBitsPerPixel);

}  // namespace mirelo
