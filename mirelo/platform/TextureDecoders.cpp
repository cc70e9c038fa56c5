/*
 * Decodes compressed GPU texture data (ETC1, S3TC, ATC, PVRTC) into plain pixels, and checks PKM
 * headers and the data sizes each format needs. ETC1 writes 3-byte RGB or 2-byte RGB565 pixels
 * into rows of a caller-given stride. S3TC and ATC share walkBlocks, which decodes each 4x4 block
 * into 16 Rgba values that storeBlock clips into a tightly packed RGBA8 buffer. PVRTC goes through
 * PvrtcImage, which blends the colours of four neighbouring blocks for each pixel. The size
 * helpers give the byte counts the decoders check the input against.
 */
#include "mirelo/platform/TextureDecoders.h"

#include <algorithm>
#include <cstring>

#include "mirelo/foundation/NumberUtils.h"

namespace mirelo {
namespace {

// PKM header fields are big-endian; the block formats below are read little-endian.
uint16_t readBe16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
uint16_t readLe16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t readLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Low word first: bytes 0-3 form the low 32 bits and bytes 4-7 the high.
uint64_t readLe64(const uint8_t* p) {
  return readLe32(p) | (static_cast<uint64_t>(readLe32(p + 4)) << 32);
}

// Number of 4-pixel blocks covering a side, rounded up: 5 pixels need 2 blocks, 0 pixels need 0.
uint32_t blocksOf(uint32_t pixels) {
  return (pixels + 3) / 4;
}

// ---- ETC1 ----

constexpr int kEtcModifiers[8][4] = {{2, 8, -2, -8},       {5, 17, -5, -17},    {9, 29, -9, -29},
                                     {13, 42, -13, -42},   {18, 60, -18, -60},  {24, 80, -24, -80},
                                     {33, 106, -33, -106}, {47, 183, -47, -183}};

// Widens a 5-bit value to 8 bits by repeating its top bits low: 31 becomes 255, 16 becomes 132.
int expand5(int v) {
  return (v << 3) | (v >> 2);
}
uint8_t clampByte(int v) {
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Decodes one 8-byte block into rgb[y][x][channel].
void decodeEtc1Block(const uint8_t* block, uint8_t rgb[4][4][3]) {
  // Bit 1 of byte 3 picks differential mode (two 5-bit bases, the second as a 3-bit signed delta)
  // over individual mode (two 4-bit bases); bit 0 splits the block into top and bottom halves
  // instead of left and right.
  const bool differential = (block[3] & 2) != 0;
  const bool flip = (block[3] & 1) != 0;
  int base1[3];
  int base2[3];
  for (int c = 0; c < 3; ++c) {
    if (differential) {
      const int value = block[c] >> 3;
      const int code = block[c] & 7;
      // The delta is two's complement, so codes 4 to 7 mean -4 to -1; value 30 with code 5 (-3)
      // gives a second base of expand5(27) = 222.
      const int delta = code < 4 ? code : code - 8;
      base1[c] = expand5(value);
      base2[c] = expand5((value + delta) & 31);
    } else {
      // Multiplying a 4-bit value by 17 copies the nibble into both halves: 0xA gives 0xAA (170).
      base1[c] = (block[c] >> 4) * 17;
      base2[c] = (block[c] & 0x0F) * 17;
    }
  }
  // Bits 7-5 and 4-2 pick the modifier row of kEtcModifiers for the first and second half.
  const int table1 = block[3] >> 5;
  const int table2 = (block[3] >> 2) & 7;
  const uint32_t indices = (static_cast<uint32_t>(block[4]) << 24) | (static_cast<uint32_t>(block[5]) << 16) |
                           (static_cast<uint32_t>(block[6]) << 8) | block[7];
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Pixel indices run down columns, so pixel (x, y) is bit x*4+y, and the high bit of its
      // 2-bit index sits 16 positions above the low bit.
      const int k = x * 4 + y;
      const int index = static_cast<int>((((indices >> (k + 16)) & 1) << 1) | ((indices >> k) & 1));
      const bool second = flip ? y >= 2 : x >= 2;
      const int* base = second ? base2 : base1;
      const int modifier = kEtcModifiers[second ? table2 : table1][index];
      // One signed modifier is added to all three base channels and clamped: base 250 with
      // modifier 17 gives 255.
      for (int c = 0; c < 3; ++c) rgb[y][x][c] = clampByte(base[c] + modifier);
    }
  }
}

// ---- S3TC and ATC colour and alpha blocks ----

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};

// Approximates (2*twice + once)/3 by multiplying by 21 and shifting by 6: twice 255 and once 0
// give 510*21 >> 6 = 167, against an exact 170.
int thirds(int twice, int once) {
  return ((2 * twice + once) * 21) >> 6;
}

// Green repeats its top two bits low while red and blue keep zero low bits, so pure red 0xF800
// gives r 248, not 255.
Rgba widen565(uint16_t c) {
  const int r5 = (c >> 11) & 31;
  const int g6 = (c >> 5) & 63;
  const int b5 = c & 31;
  return {r5 << 3, (g6 << 2) | (g6 >> 4), b5 << 3, 255};
}

// S3TC colour block into 16 RGBA pixels (row-major).
void decodeS3tcColours(const uint8_t* block, bool dxt1, Rgba out[16]) {
  const uint16_t c0 = readLe16(block);
  const uint16_t c1 = readLe16(block + 2);
  const uint32_t indices = readLe32(block + 4);
  Rgba palette[4];
  palette[0] = widen565(c0);
  palette[1] = widen565(c1);
  const Rgba& p0 = palette[0];
  const Rgba& p1 = palette[1];
  // Only DXT1 with c0 <= c1 uses the midpoint plus transparent black at index 3; the colour halves
  // of kinds 3 and 5 always take two colours a third of the way apart.
  if (dxt1 && c0 <= c1) {
    palette[2] = {(p0.r + p1.r) >> 1, (p0.g + p1.g) >> 1, (p0.b + p1.b) >> 1, 255};
    palette[3] = {0, 0, 0, 0};
  } else {
    palette[2] = {thirds(p0.r, p1.r), thirds(p0.g, p1.g), thirds(p0.b, p1.b), 255};
    palette[3] = {thirds(p1.r, p0.r), thirds(p1.g, p0.g), thirds(p1.b, p0.b), 255};
  }
  // Two bits per pixel with pixel 0 in the lowest bits, row-major across the block.
  for (int i = 0; i < 16; ++i) out[i] = palette[(indices >> (2 * i)) & 3];
}

// Explicit 4-bit alphas (DXT3 and ATC explicit alpha).
void decodeExplicitAlpha(const uint8_t* block, int alpha[16]) {
  const uint64_t bits = readLe64(block);
  // A 4-bit alpha times 17 spans 0..255: 15 gives 255, 8 gives 136.
  for (int i = 0; i < 16; ++i) alpha[i] = static_cast<int>((bits >> (4 * i)) & 15) * 17;
}

// Two end points and 3-bit codes (DXT5 and ATC interpolated alpha).
void decodeInterpolatedAlpha(const uint8_t* block, int alpha[16]) {
  const int a0 = block[0];
  const int a1 = block[1];
  int values[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
  // a0 > a1 gives six steps between the end points; otherwise four steps, with codes 6 and 7 fixed
  // at 0 and 255. With a0 200 and a1 60, code 2 is (6*200 + 60) / 7 = 180.
  if (a0 > a1) {
    for (int i = 1; i <= 6; ++i) values[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (int i = 1; i <= 4; ++i) values[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    values[6] = 0;
    values[7] = 255;
  }
  uint64_t codes = 0;
  // The 3-bit codes fill bytes 2-7, assembled little-endian so pixel 0 takes the lowest three
  // bits.
  for (int i = 0; i < 6; ++i) codes |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) alpha[i] = values[(codes >> (3 * i)) & 7];
}

// ATC colour block. C0 is 5-5-5 with a mode flag in bit 15, C1 is 5-6-5; the low bits land in the first
// output byte.
void decodeAtcColours(const uint8_t* block, bool opaque, Rgba out[16]) {
  const uint16_t c0 = readLe16(block);
  const uint16_t c1 = readLe16(block + 2);
  const uint32_t indices = readLe32(block + 4);
  // Kind 1 asks for opaque pixels; for the other kinds the separate alpha block overwrites this
  // value afterwards.
  const int alpha = opaque ? 255 : 0;
  // C0's green is its five bits 5-9 widened like a 6-bit value with a zero low bit; bit 4 belongs to the
  // first channel and must not leak into green.
  const Rgba k0{(c0 & 31) << 3, (((c0 >> 5) & 31) << 3) | ((c0 >> 8) & 3), ((c0 >> 10) & 31) << 3, alpha};
  // C1's 6-bit green is widened by repeating its top two bits (9-10) low.
  const Rgba k1{(c1 & 31) << 3, (((c1 >> 5) & 63) << 2) | ((c1 >> 9) & 3), ((c1 >> 11) & 31) << 3, alpha};
  Rgba palette[4];
  // With bit 15 of C0 clear the palette runs evenly from C0 to C1; with it set it holds black and
  // colours derived from C0.
  if ((c0 & 0x8000) == 0) {
    palette[0] = k0;
    palette[1] = {thirds(k0.r, k1.r), thirds(k0.g, k1.g), thirds(k0.b, k1.b), alpha};
    palette[2] = {thirds(k1.r, k0.r), thirds(k1.g, k0.g), thirds(k1.b, k0.b), alpha};
    palette[3] = k1;
  } else {
    // Black, then C0 less a quarter of C1 (clamped: a quarter of C1 may exceed C0), C0, C1.
    palette[0] = {0, 0, 0, alpha};
    // Green's quarter is rounded up ((g + 3) >> 2) while red and blue truncate; a k1.g of 250
    // takes 63 off.
    palette[1] = {std::max(k0.r - (k1.r >> 2), 0), std::max(k0.g - ((k1.g + 3) >> 2), 0),
                  std::max(k0.b - (k1.b >> 2), 0), alpha};
    palette[2] = k0;
    palette[3] = k1;
  }
  for (int i = 0; i < 16; ++i) out[i] = palette[(indices >> (2 * i)) & 3];
}

// Writes one decoded block into an RGBA8 image of width pixels per row, dropping the pixels of
// edge blocks that lie beyond width or height.
void storeBlock(const Rgba pixels[16], uint8_t* output, uint32_t width, uint32_t height, uint32_t bx,
                uint32_t by) {
  for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y) {
    for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x) {
      // The row is cast to size_t before multiplying by width, so the offset is computed in size_t
      // rather than 32-bit arithmetic.
      uint8_t* out = output + (static_cast<size_t>(by * 4 + y) * width + bx * 4 + x) * 4;
      const Rgba& p = pixels[y * 4 + x];
      out[0] = static_cast<uint8_t>(p.r);
      out[1] = static_cast<uint8_t>(p.g);
      out[2] = static_cast<uint8_t>(p.b);
      out[3] = static_cast<uint8_t>(p.a);
    }
  }
}

// Kind 1 is an 8-byte colour block; kinds 3 and 5 put an 8-byte alpha block in front (16 bytes).
// Any other kind gives 0, which decodeColourBlockImage rejects and which makes the size helpers
// return 0.
size_t blockBytesOf(int kind) {
  return kind == 1 ? 8 : (kind == 3 || kind == 5) ? 16 : 0;
}

template <typename DecodeBlock>
void walkBlocks(const uint8_t* blocks, size_t length, uint8_t* output, uint32_t width, uint32_t height,
                size_t blockBytes, DecodeBlock decode) {
  // Blocks are stored row by row; decoding stops at the first block the remaining length cannot
  // hold, so later pixels keep whatever output held.
  const uint32_t across = blocksOf(width);
  const uint32_t down = blocksOf(height);
  size_t offset = 0;
  Rgba pixels[16];
  for (uint32_t by = 0; by < down; ++by) {
    for (uint32_t bx = 0; bx < across; ++bx) {
      // Written as length - offset so no sum can overflow; offset only advances after this check
      // passed, so it never exceeds length.
      if (length - offset < blockBytes) return;
      decode(blocks + offset, pixels);
      storeBlock(pixels, output, width, height, bx, by);
      offset += blockBytes;
    }
  }
}

// ---- PVRTC ----

struct PvrtcColour {
  int r = 0, g = 0, b = 0, a = 0;
};

// Bit 15 set gives an opaque 5-5-5 colour (colour A has only 4 blue bits); clear gives 3-bit alpha
// with 4-4-4 (colour A 4-4-3). Channels are widened to 5 bits and alpha to 4: a 4-bit red of 9
// becomes (9 << 1) | (9 >> 3) = 19.
PvrtcColour unpackPvrtcColour(uint32_t c, bool colourA) {
  PvrtcColour out;
  if (c & 0x8000) {
    out.r = (c >> 10) & 31;
    out.g = (c >> 5) & 31;
    if (colourA) {
      const int b4 = (c >> 1) & 15;
      out.b = (b4 << 1) | (b4 >> 3);
    } else {
      out.b = c & 31;
    }
    out.a = 15;
  } else {
    out.a = ((c >> 12) & 7) << 1;
    const int r4 = (c >> 8) & 15;
    const int g4 = (c >> 4) & 15;
    out.r = (r4 << 1) | (r4 >> 3);
    out.g = (g4 << 1) | (g4 >> 3);
    if (colourA) {
      const int b3 = (c >> 1) & 7;
      out.b = (b3 << 2) | (b3 >> 1);
    } else {
      const int b4 = c & 15;
      out.b = (b4 << 1) | (b4 >> 3);
    }
  }
  return out;
}

struct PvrtcBlockColours {
  PvrtcColour a, b;
};

// Decodes a PVRTC image into RGBA8 by blending colours A and B of the four blocks around each
// pixel and mixing the two results by the pixel's modulation weight. The grid has at least 2x2
// blocks even for smaller images, matching pvrtcDataSize.
class PvrtcImage {
 public:
  PvrtcImage(const uint8_t* data, uint32_t width, uint32_t height, bool twoBpp)
      : data_(data),
        width_(width),
        height_(height),
        twoBpp_(twoBpp),
        blockWidth_(twoBpp ? 8u : 4u),
        across_(std::max(width / (twoBpp ? 8u : 4u), 2u)),
        down_(std::max(height / 4u, 2u)) {
    // interleavedBits_ ends as log2 of the shorter side in blocks: for 16x4 blocks it is 2.
    uint32_t shortSide = std::min(across_, down_);
    while ((1u << interleavedBits_) < shortSide) ++interleavedBits_;
  }

  uint32_t across() const { return across_; }
  uint32_t down() const { return down_; }

  void decode(uint8_t* output) {
    const int half = static_cast<int>(blockWidth_ / 2);
    // ~0u marks the cache empty so the first pixel loads its four blocks' colours.
    uint32_t cached[4] = {~0u, ~0u, ~0u, ~0u};
    PvrtcBlockColours colours[4];
    for (uint32_t y = 0; y < height_; ++y) {
      for (uint32_t x = 0; x < width_; ++x) {
        // Colours are anchored at block centres, so the pixel is moved back half a block and
        // wrapped: at 4 bpp with width 16, pixel x 1 wraps to 15, block 3, and blends with block
        // 0.
        const uint32_t bx = static_cast<uint32_t>(wrap(static_cast<int>(x) - half, width_)) / blockWidth_;
        const uint32_t by = static_cast<uint32_t>(wrap(static_cast<int>(y) - 2, height_)) / 4;
        const uint32_t bx1 = (bx + 1) % across_;
        const uint32_t by1 = (by + 1) % down_;
        const uint32_t around[4] = {blockIndex(bx, by), blockIndex(bx1, by), blockIndex(bx, by1),
                                    blockIndex(bx1, by1)};
        if (!std::equal(around, around + 4, cached)) {
          for (int i = 0; i < 4; ++i) {
            cached[i] = around[i];
            const uint32_t word = colourWord(around[i]);
            // Colour A is the low half with bit 0 (the mode bit read by weightAt) masked off;
            // colour B is the high half.
            colours[i].a = unpackPvrtcColour(word & 0xFFFE, true);
            colours[i].b = unpackPvrtcColour(word >> 16, false);
          }
        }
        // u and v are the pixel's offset from the anchoring block centre, 0..blockWidth_-1 and
        // 0..3, used as bilinear weights.
        const int u = static_cast<int>((x + blockWidth_ / 2) % blockWidth_);
        const int v = static_cast<int>((y + 2) % 4);
        const PvrtcColour ca = interpolate(colours, u, v, &PvrtcBlockColours::a);
        const PvrtcColour cb = interpolate(colours, u, v, &PvrtcBlockColours::b);
        bool punchThrough = false;
        const int weight = weightAt(x, y, &punchThrough);
        uint8_t* out = output + (static_cast<size_t>(y) * width_ + x) * 4;
        // weight runs 0..8, so each channel is ca + (cb - ca)*weight/8: weight 0 gives colour A
        // and 8 gives colour B.
        out[0] = static_cast<uint8_t>(((cb.r - ca.r) * weight + ca.r * 8) >> 3);
        out[1] = static_cast<uint8_t>(((cb.g - ca.g) * weight + ca.g * 8) >> 3);
        out[2] = static_cast<uint8_t>(((cb.b - ca.b) * weight + ca.b * 8) >> 3);
        // Punch-through pixels (4 bpp, mode bit set, modulation 2) are fully transparent whatever
        // the colours are.
        out[3] = punchThrough ? 0 : static_cast<uint8_t>(((cb.a - ca.a) * weight + ca.a * 8) >> 3);
      }
    }
  }

 private:
  // A modulo that stays non-negative: wrap(-1, 16) is 15.
  static int wrap(int value, uint32_t size) {
    const int s = static_cast<int>(size);
    return ((value % s) + s) % s;
  }

  // Blocks are stored in Morton order: the low bits of row and column interleave (row in the even
  // bits), and the rest of the longer side's coordinate follows above them.
  uint32_t blockIndex(uint32_t bx, uint32_t by) const {
    uint32_t t = 0;
    for (uint32_t k = 0; k < interleavedBits_; ++k) {
      t |= ((by >> k) & 1u) << (2 * k);
      t |= ((bx >> k) & 1u) << (2 * k + 1);
    }
    // Coordinate bits above the interleaved ones come only from the longer side; on a square grid
    // rest is by, which has no bits left above interleavedBits_.
    const uint32_t rest = across_ > down_ ? bx : by;
    t |= (rest >> interleavedBits_) << (2 * interleavedBits_);
    return t;
  }

  // Each 8-byte block holds the modulation word in bytes 0-3 and the colour word in bytes 4-7.
  uint32_t modulationWord(uint32_t block) const { return readLe32(data_ + static_cast<size_t>(block) * 8); }
  uint32_t colourWord(uint32_t block) const { return readLe32(data_ + static_cast<size_t>(block) * 8 + 4); }

  PvrtcColour interpolate(const PvrtcBlockColours colours[4], int u, int v,
                          PvrtcColour PvrtcBlockColours::*which) const {
    const int w = static_cast<int>(blockWidth_);
    const PvrtcColour& p = colours[0].*which;
    const PvrtcColour& q = colours[1].*which;
    const PvrtcColour& r = colours[2].*which;
    const PvrtcColour& s = colours[3].*which;
    auto channel = [&](int PvrtcColour::*c) {
      // Integer bilinear blend: rows are scaled by the block width and then by 4 for v, giving 16
      // times the channel for 4-wide blocks and 32 times for 8-wide ones.
      const int top = p.*c * w + (q.*c - p.*c) * u;
      const int bottom = r.*c * w + (s.*c - r.*c) * u;
      return top * 4 + (bottom - top) * v;
    };
    PvrtcColour out{channel(&PvrtcColour::r), channel(&PvrtcColour::g), channel(&PvrtcColour::b),
                    channel(&PvrtcColour::a)};
    // The shifts bring colours to 8 times their 5-bit value and alpha to 16 times its 4-bit value
    // in either mode.
    if (twoBpp_) {
      out.r >>= 2;
      out.g >>= 2;
      out.b >>= 2;
      out.a >>= 1;
    } else {
      out.r >>= 1;
      out.g >>= 1;
      out.b >>= 1;
    }
    // Adding the top bits fills the low end: a 5-bit 31 becomes 248 + 7 = 255, and a 4-bit alpha
    // 15 becomes 240 + 15 = 255.
    out.r += out.r >> 5;
    out.g += out.g >> 5;
    out.b += out.b >> 5;
    out.a += out.a >> 4;
    return out;
  }

  // The 2-bit modulation value of pixel (x, y); -1 for a 2 bpp pixel whose value is not stored.
  int modulationAt(uint32_t x, uint32_t y) const {
    // The pixel's own block, without the half-block shift used for colours.
    const uint32_t block = blockIndex((x / blockWidth_) % across_, (y / 4) % down_);
    const uint32_t word = modulationWord(block);
    const uint32_t lx = x % blockWidth_;
    const uint32_t ly = y % 4;
    if (!twoBpp_) return static_cast<int>((word >> (2 * (4 * ly + lx))) & 3);
    // With the mode bit clear a 2 bpp block stores one bit per pixel across its 8x4 pixels: set
    // means modulation 3, clear means 0.
    if ((colourWord(block) & 1) == 0) return ((word >> (8 * ly + lx)) & 1) ? 3 : 0;
    // With the mode bit set only the pixels where lx + ly is even keep a 2-bit value, 16 in all;
    // the rest return -1 for weightAt to fill in.
    if (((lx + ly) & 1) != 0) return -1;
    return static_cast<int>((word >> (2 * (ly * 4 + lx / 2))) & 3);
  }

  int weightAt(uint32_t x, uint32_t y, bool* punchThrough) const {
    // Modulation 0..3 becomes eighths for the final blend: 3/8 and 5/8 in between, and in
    // punch-through mode both middle values give 4/8.
    static constexpr int kStandard[4] = {0, 3, 5, 8};
    static constexpr int kPunchThrough[4] = {0, 4, 4, 8};
    const uint32_t own = blockIndex((x / blockWidth_) % across_, (y / 4) % down_);
    const bool mode = (colourWord(own) & 1) != 0;
    const int m = modulationAt(x, y);
    if (!twoBpp_) {
      // Punch-through exists only at 4 bpp; at 2 bpp the mode bit instead chooses how modulation
      // is stored.
      if (!mode) return kStandard[m];
      *punchThrough = m == 2;
      return kPunchThrough[m];
    }
    if (m >= 0) return kStandard[m];
    // An unstored 2 bpp value is the rounded mean of its four neighbours, across block edges.
    auto neighbour = [&](int dx, int dy) {
      const int value = modulationAt(static_cast<uint32_t>(wrap(static_cast<int>(x) + dx, width_)),
                                     static_cast<uint32_t>(wrap(static_cast<int>(y) + dy, height_)));
      // A neighbour that is itself unstored counts as 0 instead of being averaged in turn.
      return value < 0 ? 0 : kStandard[value];
    };
    // Rounded mean: neighbour weights 3, 5, 8 and 0 give (16 + 2) / 4 = 4.
    return (neighbour(-1, 0) + neighbour(1, 0) + neighbour(0, -1) + neighbour(0, 1) + 2) / 4;
  }

  const uint8_t* data_;
  uint32_t width_, height_;
  bool twoBpp_;
  uint32_t blockWidth_;
  uint32_t across_, down_;
  uint32_t interleavedBits_ = 0;
};

}  // namespace

// Accepts a header whose field at bytes 6-7 is 0 and whose encoded size at 8-11 is the real size
// at 12-15 rounded up by at most 3 pixels: width 5 allows encoded widths 5 to 8.
bool isPkmHeader(const uint8_t* bytes, size_t length) {
  if (bytes == nullptr || length < kPkmHeaderSize) return false;
  if (std::memcmp(bytes, "PKM 10", 6) != 0) return false;
  if (readBe16(bytes + 6) != 0) return false;
  const uint16_t encodedWidth = readBe16(bytes + 8);
  const uint16_t encodedHeight = readBe16(bytes + 10);
  const uint16_t width = pkmWidth(bytes);
  const uint16_t height = pkmHeight(bytes);
  return encodedWidth >= width && encodedWidth - width < 4 && encodedHeight >= height &&
         encodedHeight - height < 4;
}

uint16_t pkmWidth(const uint8_t* bytes) {
  return readBe16(bytes + 12);
}
uint16_t pkmHeight(const uint8_t* bytes) {
  return readBe16(bytes + 14);
}

// 8 bytes per 4x4 block with partial blocks rounded up: 5x5 pixels take 2x2 blocks, 32 bytes.
size_t etc1DataSize(uint32_t width, uint32_t height) {
  return static_cast<size_t>(blocksOf(width)) * blocksOf(height) * 8;
}

size_t s3tcDataSize(uint32_t width, uint32_t height, int kind) {
  return static_cast<size_t>(blocksOf(width)) * blocksOf(height) * blockBytesOf(kind);
}

size_t atcDataSize(uint32_t width, uint32_t height, int kind) {
  return s3tcDataSize(width, height, kind);
}

// Sides that fail isPowerOfTwo give 0; others are padded to at least 2x2 blocks, so a 4x4 image at
// 4 bpp still needs 2*2*8 = 32 bytes.
size_t pvrtcDataSize(uint32_t width, uint32_t height, bool twoBitsPerPixel) {
  if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) return 0;
  const size_t across = std::max(width / (twoBitsPerPixel ? 8u : 4u), 2u);
  const size_t down = std::max(height / 4u, 2u);
  return across * down * 8;
}

int decodeEtc1Image(const uint8_t* blocks, size_t length, uint8_t* output, uint32_t width, uint32_t height,
                    int pixelSize, uint32_t strideBytes) {
  // pixelSize 3 writes RGB888 and 2 writes RGB565 low byte first; anything else returns -1 before
  // output is touched, and a zero-sized image succeeds with nothing written.
  if (pixelSize != 2 && pixelSize != 3) return -1;
  if (width == 0 || height == 0) return 0;
  // Checking against etc1DataSize keeps every block read below inside the input; output must hold
  // height rows of strideBytes each.
  if (blocks == nullptr || length < etc1DataSize(width, height)) return -1;
  const uint32_t across = blocksOf(width);
  const uint32_t down = blocksOf(height);
  uint8_t rgb[4][4][3];
  for (uint32_t by = 0; by < down; ++by) {
    for (uint32_t bx = 0; bx < across; ++bx) {
      decodeEtc1Block(blocks + (static_cast<size_t>(by) * across + bx) * 8, rgb);
      for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y) {
        uint8_t* row = output + static_cast<size_t>(by * 4 + y) * strideBytes;
        for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x) {
          const uint8_t* p = rgb[y][x];
          uint8_t* out = row + static_cast<size_t>(bx * 4 + x) * pixelSize;
          if (pixelSize == 3) {
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
          } else {
            // Packing drops low bits: (255, 128, 0) becomes 0xFC00, stored as 0x00 then 0xFC.
            const uint16_t v = static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
            out[0] = static_cast<uint8_t>(v & 0xFF);
            out[1] = static_cast<uint8_t>(v >> 8);
          }
        }
      }
    }
  }
  return 0;
}

namespace {

// S3TC and ATC share their block layout and alpha blocks; only the colour block differs.
template <typename ColourDecoder>
bool decodeColourBlockImage(const uint8_t* blocks, size_t length, uint8_t* output, uint32_t width,
                            uint32_t height, int kind, ColourDecoder decodeColours) {
  const size_t blockBytes = blockBytesOf(kind);
  // A kind other than 1, 3 or 5 fails before anything is read.
  if (blockBytes == 0) return false;
  if (blocks == nullptr) return true;
  walkBlocks(blocks, length, output, width, height, blockBytes,
             [kind, decodeColours](const uint8_t* block, Rgba* pixels) {
               // Kind 1 blocks are colour only and decoded with the flag set, so ATC gives alpha
               // 255 and S3TC may use DXT1's transparent black.
               if (kind == 1) {
                 decodeColours(block, true, pixels);
                 return;
               }
               int alpha[16];
               if (kind == 3) {
                 decodeExplicitAlpha(block, alpha);
               } else {
                 decodeInterpolatedAlpha(block, alpha);
               }
               // In 16-byte blocks the alpha half comes first and the colour half follows at byte
               // 8; the decoded alphas then replace the colour decoder's.
               decodeColours(block + 8, false, pixels);
               for (int i = 0; i < 16; ++i) pixels[i].a = alpha[i];
             });
  return true;
}

}  // namespace

bool decodeS3tcImage(const uint8_t* blocks, size_t length, uint8_t* output, uint32_t width, uint32_t height,
                     int kind) {
  return decodeColourBlockImage(blocks, length, output, width, height, kind, decodeS3tcColours);
}

bool decodeAtcImage(const uint8_t* blocks, size_t length, uint8_t* output, uint32_t width, uint32_t height,
                    int kind) {
  return decodeColourBlockImage(blocks, length, output, width, height, kind, decodeAtcColours);
}

bool decodePvrtcImage(const uint8_t* blocks, size_t length, uint32_t width, uint32_t height, uint8_t* output,
                      bool twoBitsPerPixel) {
  const size_t needed = pvrtcDataSize(width, height, twoBitsPerPixel);
  if (needed == 0 || blocks == nullptr || length < needed) return false;
  // output must hold width*height*4 bytes; the length check above covers the whole block grid the
  // decoder reads.
  PvrtcImage image(blocks, width, height, twoBitsPerPixel);
  image.decode(output);
  return true;
}

}  // namespace mirelo
