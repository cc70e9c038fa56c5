// The CPU decoders for ETC1, S3TC, ATC and PVRTC, on hand-made blocks whose pixels are worked out from
// the formats' rules.
#include "mirelo/platform/TextureDecoders.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace mirelo {
namespace {

using Bytes = std::vector<uint8_t>;
using Rgb = std::array<int, 3>;
using Rgba = std::array<int, 4>;

Rgb rgbAt(const Bytes& image, int width, int x, int y) {
  const uint8_t* p = &image[(static_cast<size_t>(y) * width + x) * 3];
  return {p[0], p[1], p[2]};
}

Rgba rgbaAt(const Bytes& image, int width, int x, int y) {
  const uint8_t* p = &image[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void putLe16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void putLe32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

// ---- ETC1 ----

TEST(Etc1, IndividualModeUsesNibbleColoursTablesAndIndexBits) {
  // Base colours (0xA, 0x3, 0xF) and (0x5, 0xC, 0x0); sub-block 1 uses table 0, sub-block 2 table 7.
  // Pixel (1, 2) has index 3: low bit 1 * 4 + 2 = 6, high bit 22.
  const uint32_t indices = (1u << 6) | (1u << 22);
  const Bytes block = {0xA5,
                       0x3C,
                       0xF0,
                       0x1C,
                       static_cast<uint8_t>(indices >> 24),
                       static_cast<uint8_t>(indices >> 16),
                       static_cast<uint8_t>(indices >> 8),
                       static_cast<uint8_t>(indices)};
  Bytes out(4 * 4 * 3, 0);
  ASSERT_EQ(decodeEtc1Image(block.data(), block.size(), out.data(), 4, 4, 3, 12), 0);
  EXPECT_EQ(rgbAt(out, 4, 0, 0), (Rgb{172, 53, 255}));  // 170 + 2, 51 + 2, 255 + 2 clamped
  EXPECT_EQ(rgbAt(out, 4, 1, 2), (Rgb{162, 43, 247}));  // - 8
  EXPECT_EQ(rgbAt(out, 4, 2, 0), (Rgb{132, 251, 47}));  // right half: 85 + 47, 204 + 47, 0 + 47
  EXPECT_EQ(rgbAt(out, 4, 3, 3), (Rgb{132, 251, 47}));
}

TEST(Etc1, DifferentialModeWrapsTheDeltaAndFlipSplitsTopFromBottom) {
  // Red 31 with delta +3 wraps to 2 (expanded to 16); flip set: rows 0-1 and rows 2-3.
  const Bytes block = {0xFB, 0x00, 0x00, 0x03, 0, 0, 0, 0};
  Bytes out(4 * 4 * 3, 0);
  ASSERT_EQ(decodeEtc1Image(block.data(), block.size(), out.data(), 4, 4, 3, 12), 0);
  EXPECT_EQ(rgbAt(out, 4, 3, 1), (Rgb{255, 2, 2}));
  EXPECT_EQ(rgbAt(out, 4, 0, 2), (Rgb{18, 2, 2}));
}

TEST(Etc1, ImagesAreClippedToTheirSizeAndRgb565IsLittleEndian) {
  // 6 x 5 needs 2 x 2 blocks; each block a flat colour (individual mode, table 0, index 0 = +2).
  Bytes blocks;
  const uint8_t nibbles[4] = {0x11, 0x55, 0x99, 0xDD};
  for (uint8_t n : nibbles) blocks.insert(blocks.end(), {n, n, n, 0x00, 0, 0, 0, 0});
  Bytes rgb(6 * 5 * 3 + 1, 0xEE);
  ASSERT_EQ(decodeEtc1Image(blocks.data(), blocks.size(), rgb.data(), 6, 5, 3, 18), 0);
  EXPECT_EQ(rgbAt(rgb, 6, 0, 0), (Rgb{19, 19, 19}));     // block (0, 0): 17 + 2
  EXPECT_EQ(rgbAt(rgb, 6, 5, 0), (Rgb{87, 87, 87}));     // block (1, 0): 85 + 2
  EXPECT_EQ(rgbAt(rgb, 6, 0, 4), (Rgb{155, 155, 155}));  // block (0, 1): 153 + 2
  EXPECT_EQ(rgbAt(rgb, 6, 5, 4), (Rgb{223, 223, 223}));  // block (1, 1): 221 + 2
  EXPECT_EQ(rgb.back(), 0xEE);                           // nothing written past the image

  Bytes rgb565(4 * 4 * 2, 0);
  const Bytes one = {0xA5, 0x3C, 0xF0, 0x1C, 0, 0, 0, 0};
  ASSERT_EQ(decodeEtc1Image(one.data(), one.size(), rgb565.data(), 4, 4, 2, 8), 0);
  // (172, 53, 255) -> 21 << 11 | 13 << 5 | 31 = 0xA9BF
  EXPECT_EQ(rgb565[0], 0xBF);
  EXPECT_EQ(rgb565[1], 0xA9);
}

TEST(Etc1, RefusesOtherPixelSizesAndShortData) {
  const Bytes blocks(8 * 4, 0);
  Bytes out(8 * 8 * 4, 0);
  EXPECT_EQ(decodeEtc1Image(blocks.data(), blocks.size(), out.data(), 4, 4, 4, 16), -1);
  EXPECT_EQ(decodeEtc1Image(blocks.data(), blocks.size() - 1, out.data(), 8, 8, 3, 24), -1);
  EXPECT_EQ(decodeEtc1Image(blocks.data(), blocks.size(), out.data(), 8, 8, 3, 24), 0);
  EXPECT_EQ(decodeEtc1Image(blocks.data(), 0, out.data(), 8, 0, 3, 24), 0);
}

TEST(Pkm, HeaderTest) {
  auto header = [](int format, int encodedW, int encodedH, int w, int h) {
    return Bytes{'P', 'K',
                 'M', ' ',
                 '1', '0',
                 0,   static_cast<uint8_t>(format),
                 0,   static_cast<uint8_t>(encodedW),
                 0,   static_cast<uint8_t>(encodedH),
                 0,   static_cast<uint8_t>(w),
                 0,   static_cast<uint8_t>(h)};
  };
  EXPECT_TRUE(isPkmHeader(header(0, 8, 8, 5, 7).data(), 16));
  EXPECT_EQ(pkmWidth(header(0, 8, 8, 5, 7).data()), 5);
  EXPECT_EQ(pkmHeight(header(0, 8, 8, 5, 7).data()), 7);
  EXPECT_FALSE(isPkmHeader(header(1, 8, 8, 8, 8).data(), 16));
  EXPECT_FALSE(isPkmHeader(header(0, 12, 8, 8, 8).data(), 16));
  EXPECT_FALSE(isPkmHeader(header(0, 8, 12, 8, 8).data(), 16));
  EXPECT_FALSE(isPkmHeader(header(0, 8, 8, 8, 8).data(), 15));
}

// ---- S3TC ----

Bytes dxt1Block(uint16_t c0, uint16_t c1, uint32_t indices) {
  Bytes b;
  putLe16(b, c0);
  putLe16(b, c1);
  putLe32(b, indices);
  return b;
}

TEST(S3tc, Dxt1ThreeAndFourColourBlocks) {
  // c0 == c1: index 2 is their mean and index 3 transparent black.
  const Bytes equal = dxt1Block(0xF800, 0xF800, 0xE4);  // pixels 0..3 use indices 0, 1, 2, 3
  Bytes out(4 * 4 * 4, 0x77);
  ASSERT_TRUE(decodeS3tcImage(equal.data(), equal.size(), out.data(), 4, 4, 1));
  EXPECT_EQ(rgbaAt(out, 4, 0, 0), (Rgba{248, 0, 0, 255}));
  EXPECT_EQ(rgbaAt(out, 4, 2, 0), (Rgba{248, 0, 0, 255}));
  EXPECT_EQ(rgbaAt(out, 4, 3, 0), (Rgba{0, 0, 0, 0}));

  // White over black: the thirds are (2 x 248 x 21) >> 6 = 162 and (248 x 21) >> 6 = 81 (green 167, 83).
  const Bytes four = dxt1Block(0xFFFF, 0x0000, 0xE4);
  ASSERT_TRUE(decodeS3tcImage(four.data(), four.size(), out.data(), 4, 4, 1));
  EXPECT_EQ(rgbaAt(out, 4, 0, 0), (Rgba{248, 255, 248, 255}));
  EXPECT_EQ(rgbaAt(out, 4, 1, 0), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(rgbaAt(out, 4, 2, 0), (Rgba{162, 167, 162, 255}));
  EXPECT_EQ(rgbaAt(out, 4, 3, 0), (Rgba{81, 83, 81, 255}));
}

TEST(S3tc, Dxt3UsesExplicitAlphaAndAlwaysFourColours) {
  Bytes block;
  uint64_t alphas = 0;
  for (int i = 0; i < 16; ++i) alphas |= static_cast<uint64_t>(i) << (4 * i);
  putLe32(block, static_cast<uint32_t>(alphas));
  putLe32(block, static_cast<uint32_t>(alphas >> 32));
  // c0 < c1 would mean three colours in DXT1; DXT3 still takes index 3 as the second third.
  const Bytes colours = dxt1Block(0x001F, 0xF800, 0xFFFFFFFF);
  block.insert(block.end(), colours.begin(), colours.end());
  Bytes out(4 * 4 * 4, 0);
  ASSERT_TRUE(decodeS3tcImage(block.data(), block.size(), out.data(), 4, 4, 3));
  EXPECT_EQ(rgbaAt(out, 4, 0, 0), (Rgba{162, 0, 81, 0}));
  EXPECT_EQ(rgbaAt(out, 4, 1, 2), (Rgba{162, 0, 81, 9 * 17}));
  EXPECT_EQ(rgbaAt(out, 4, 3, 3), (Rgba{162, 0, 81, 255}));
}

Bytes dxt5Alpha(uint8_t a0, uint8_t a1, const std::array<int, 16>& codes) {
  uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= static_cast<uint64_t>(codes[i]) << (3 * i);
  Bytes b = {a0, a1};
  for (int i = 0; i < 6; ++i) b.push_back(static_cast<uint8_t>((bits >> (8 * i)) & 0xFF));
  return b;
}

TEST(S3tc, Dxt5InterpolatesAlphaInBothModes) {
  struct Case {
    uint8_t a0, a1;
    std::array<int, 16> codes;
    std::array<int, 16> expected;
  } cases[] = {
      {128,
       128,
       {6, 7, 0, 1, 2, 3, 4, 5},
       {0, 255, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128}},
      {200,
       100,
       {2, 7, 3, 6},
       {185, 114, 171, 128, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200}},
      {10, 60, {2, 5, 6, 7}, {20, 50, 0, 255, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
  };
  for (const Case& c : cases) {
    Bytes block = dxt5Alpha(c.a0, c.a1, c.codes);
    const Bytes colours = dxt1Block(0xFFFF, 0x0000, 0);
    block.insert(block.end(), colours.begin(), colours.end());
    Bytes out(4 * 4 * 4, 0);
    ASSERT_TRUE(decodeS3tcImage(block.data(), block.size(), out.data(), 4, 4, 5));
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(out[i * 4 + 3], c.expected[i]) << int(c.a0) << "/" << int(c.a1) << " pixel " << i;
  }
}

TEST(S3tc, BlocksLandInRowsOfCeilWidthOverFourAndEdgesAreClipped) {
  // A 6 x 8 image has two blocks to a row; block n is a flat colour whose red is 8 (n + 1).
  Bytes blocks;
  for (int n = 0; n < 4; ++n) {
    const Bytes b = dxt1Block(static_cast<uint16_t>((n + 1) << 11), 0, 0);
    blocks.insert(blocks.end(), b.begin(), b.end());
  }
  Bytes out(6 * 8 * 4, 0xEE);
  ASSERT_TRUE(decodeS3tcImage(blocks.data(), blocks.size(), out.data(), 6, 8, 1));
  EXPECT_EQ(rgbaAt(out, 6, 3, 3)[0], 8);
  EXPECT_EQ(rgbaAt(out, 6, 5, 0)[0], 16);  // the partial block at the right edge
  EXPECT_EQ(rgbaAt(out, 6, 0, 4)[0], 24);  // second row of blocks starts at pixel row 4
  EXPECT_EQ(rgbaAt(out, 6, 5, 7)[0], 32);

  // A 2 x 2 level is one clipped block.
  Bytes small(2 * 2 * 4, 0);
  ASSERT_TRUE(decodeS3tcImage(blocks.data(), 8, small.data(), 2, 2, 1));
  EXPECT_EQ(rgbaAt(small, 2, 1, 1), (Rgba{8, 0, 0, 255}));
}

TEST(S3tc, StopsAtTheEndOfTheData) {
  const Bytes one = dxt1Block(0xFFFF, 0xFFFF, 0);
  Bytes out(8 * 4 * 4, 0xEE);
  ASSERT_TRUE(decodeS3tcImage(one.data(), one.size(), out.data(), 8, 4, 1));
  EXPECT_EQ(rgbaAt(out, 8, 3, 3), (Rgba{248, 255, 248, 255}));
  EXPECT_EQ(rgbaAt(out, 8, 4, 0), (Rgba{0xEE, 0xEE, 0xEE, 0xEE}));
  EXPECT_FALSE(decodeS3tcImage(one.data(), one.size(), out.data(), 8, 4, 2));
}

// ---- ATC ----

TEST(Atc, RgbBlocksInBothModes) {
  // C0 = 0x520C with the mode flag as given, C1 = 0x5508: widened to (96, 130, 160) and (64, 162, 80).
  struct Case {
    uint16_t c0;
    std::array<Rgba, 4> expected;
  } cases[] = {
      {0x520C,
       {Rgba{96, 130, 160, 255}, Rgba{84, 138, 131, 255}, Rgba{73, 148, 105, 255}, Rgba{64, 162, 80, 255}}},
      {0xD20C, {Rgba{0, 0, 0, 255}, Rgba{80, 89, 140, 255}, Rgba{96, 130, 160, 255}, Rgba{64, 162, 80, 255}}},
  };
  for (const Case& c : cases) {
    const Bytes block = dxt1Block(c.c0, 0x5508, 0xE4);
    Bytes out(4 * 4 * 4, 0);
    ASSERT_TRUE(decodeAtcImage(block.data(), block.size(), out.data(), 4, 4, 1));
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(rgbaAt(out, 4, i, 0), c.expected[i]) << std::hex << c.c0 << " index " << i;
  }
}

TEST(Atc, TheFirstChannelOfC0DoesNotLeakIntoGreen) {
  // C0 = 0x001F sets all five bits of the first channel (bit 4 among them) and nothing else.
  const Bytes block = dxt1Block(0x001F, 0x001F, 0);
  Bytes out(4 * 4 * 4, 0);
  ASSERT_TRUE(decodeAtcImage(block.data(), block.size(), out.data(), 4, 4, 1));
  EXPECT_EQ(rgbaAt(out, 4, 0, 0), (Rgba{248, 0, 0, 255}));
}

TEST(Atc, QuarterSubtractionDoesNotWrapBelowZero) {
  // C0 black with the mode flag, C1 white: C0 - C1 / 4 would be negative in every channel.
  const Bytes block = dxt1Block(0x8000, 0xFFFF, 0x1 << 0);
  Bytes out(4 * 4 * 4, 0);
  ASSERT_TRUE(decodeAtcImage(block.data(), block.size(), out.data(), 4, 4, 1));
  EXPECT_EQ(rgbaAt(out, 4, 0, 0), (Rgba{0, 0, 0, 255}));
}

TEST(Atc, AlphaKindsTakeTheirAlphaFromTheAlphaBlock) {
  Bytes explicitAlpha = {0x21, 0, 0, 0, 0, 0, 0, 0xF0};  // pixel 0: 1, pixel 1: 2, pixel 15: 15
  Bytes interpolated = dxt5Alpha(200, 100, {2, 7, 3, 6});
  const Bytes colours = dxt1Block(0x520C, 0x5508, 0);
  explicitAlpha.insert(explicitAlpha.end(), colours.begin(), colours.end());
  interpolated.insert(interpolated.end(), colours.begin(), colours.end());
  Bytes out(4 * 4 * 4, 0);
  ASSERT_TRUE(decodeAtcImage(explicitAlpha.data(), explicitAlpha.size(), out.data(), 4, 4, 3));
  EXPECT_EQ(rgbaAt(out, 4, 0, 0), (Rgba{96, 130, 160, 17}));
  EXPECT_EQ(rgbaAt(out, 4, 1, 0)[3], 34);
  EXPECT_EQ(rgbaAt(out, 4, 3, 3)[3], 255);
  ASSERT_TRUE(decodeAtcImage(interpolated.data(), interpolated.size(), out.data(), 4, 4, 5));
  EXPECT_EQ(rgbaAt(out, 4, 0, 0), (Rgba{96, 130, 160, 185}));
  EXPECT_EQ(rgbaAt(out, 4, 3, 0)[3], 128);
}

// ---- PVRTC ----

// One PVRTC block: modulation word, then colour word (A in the low half, its bit 0 the mode flag).
void putPvrtcBlock(Bytes& out, uint32_t modulation, uint16_t colourA, uint16_t colourB, bool mode) {
  putLe32(out, modulation);
  putLe32(out, (static_cast<uint32_t>(colourB) << 16) | (colourA & 0xFFFEu) | (mode ? 1u : 0u));
}

constexpr uint16_t kOpaqueWhite = 0xFFFF;
constexpr uint16_t kOpaqueBlack = 0x8000;
constexpr uint16_t kOpaqueGreen = 0x8000 | (31 << 5);
constexpr uint16_t kOpaqueRed = 0x8000 | (31 << 10);

Bytes uniformPvrtc(int blocks, uint32_t modulation, uint16_t a, uint16_t b, bool mode) {
  Bytes data;
  for (int i = 0; i < blocks; ++i) putPvrtcBlock(data, modulation, a, b, mode);
  return data;
}

TEST(Pvrtc, ModulationWeightsBlendColourAIntoColourB) {
  // 4 bpp, 8 x 8: a 2 x 2 grid of identical blocks, so interpolation changes nothing.
  // Pixel (x, 0) of every block has modulation value x: weights 0, 3, 5, 8.
  const uint32_t modulation = 0 | (1 << 2) | (2 << 4) | (3 << 6);
  const Bytes data = uniformPvrtc(4, modulation, kOpaqueWhite, kOpaqueGreen, false);
  Bytes out(8 * 8 * 4, 0);
  ASSERT_TRUE(decodePvrtcImage(data.data(), data.size(), 8, 8, out.data(), false));
  EXPECT_EQ(rgbaAt(out, 8, 0, 0), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(rgbaAt(out, 8, 1, 0), (Rgba{159, 255, 159, 255}));
  EXPECT_EQ(rgbaAt(out, 8, 2, 0), (Rgba{95, 255, 95, 255}));
  EXPECT_EQ(rgbaAt(out, 8, 3, 0), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(rgbaAt(out, 8, 7, 4), (Rgba{0, 255, 0, 255}));
}

TEST(Pvrtc, PunchThroughAndTranslucentColours) {
  // Mode 1: modulation 2 is punch-through (alpha 0), 1 and 2 both weigh 4.
  const uint32_t modulation = (1 << 2) | (2 << 4);
  // Colour A translucent: alpha bits 7 (-> 14 of 15), red 15, green 0, blue 0.
  const uint16_t translucentRed = (7 << 12) | (15 << 8);
  const Bytes data = uniformPvrtc(4, modulation, translucentRed, kOpaqueBlack, true);
  Bytes out(8 * 8 * 4, 0);
  ASSERT_TRUE(decodePvrtcImage(data.data(), data.size(), 8, 8, out.data(), false));
  EXPECT_EQ(rgbaAt(out, 8, 0, 0), (Rgba{255, 0, 0, 238}));
  EXPECT_EQ(rgbaAt(out, 8, 1, 0), (Rgba{127, 0, 0, 246}));
  EXPECT_EQ(rgbaAt(out, 8, 2, 0)[3], 0);
}

TEST(Pvrtc, BlocksAreReadInMortonOrder) {
  // 16 x 8 at 4 bpp: 4 x 2 blocks. Block (2, 0) is number 4: row bit 0 -> bit 0, column bit 0 -> bit 1,
  // the rest of the column above. Only that block is red; pixel (10, 2) sits on its centre.
  Bytes data;
  for (int t = 0; t < 8; ++t) putPvrtcBlock(data, 0, t == 4 ? kOpaqueRed : kOpaqueWhite, kOpaqueWhite, false);
  Bytes out(16 * 8 * 4, 0);
  ASSERT_TRUE(decodePvrtcImage(data.data(), data.size(), 16, 8, out.data(), false));
  EXPECT_EQ(rgbaAt(out, 16, 10, 2), (Rgba{255, 0, 0, 255}));
  for (int bx = 0; bx < 4; ++bx) {
    for (int by = 0; by < 2; ++by) {
      if (bx == 2 && by == 0) continue;
      EXPECT_EQ(rgbaAt(out, 16, bx * 4 + 2, by * 4 + 2), (Rgba{255, 255, 255, 255})) << bx << "," << by;
    }
  }
}

TEST(Pvrtc, TwoBppInterpolatesMissingModulationFromNeighbours) {
  // 8 x 8 at 2 bpp: 2 x 2 blocks of 8 x 4, all in mode 1, black to white. Only pixel (2, 0) stores 3.
  Bytes data;
  for (int t = 0; t < 4; ++t) putPvrtcBlock(data, t == 0 ? (3u << 2) : 0u, kOpaqueBlack, kOpaqueWhite, true);
  Bytes out(8 * 8 * 4, 0);
  ASSERT_TRUE(decodePvrtcImage(data.data(), data.size(), 8, 8, out.data(), true));
  EXPECT_EQ(rgbaAt(out, 8, 2, 0), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(rgbaAt(out, 8, 0, 0), (Rgba{0, 0, 0, 255}));
  for (auto [x, y] : {std::pair{1, 0}, std::pair{3, 0}, std::pair{2, 1}}) {
    EXPECT_EQ(rgbaAt(out, 8, x, y), (Rgba{63, 63, 63, 255})) << x << "," << y;  // (8 + 2) / 4 = 2
  }
  // Mode 0 at 2 bpp: one bit a pixel, set meaning full colour B.
  const Bytes modeZero = uniformPvrtc(4, 1u << 9, kOpaqueBlack, kOpaqueWhite, false);  // pixel (1, 1)
  ASSERT_TRUE(decodePvrtcImage(modeZero.data(), modeZero.size(), 8, 8, out.data(), true));
  EXPECT_EQ(rgbaAt(out, 8, 1, 1), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(rgbaAt(out, 8, 0, 1), (Rgba{0, 0, 0, 255}));
}

TEST(Pvrtc, RefusesOtherSizesAndShortData) {
  const Bytes data = uniformPvrtc(4, 0, kOpaqueWhite, kOpaqueWhite, false);
  Bytes out(12 * 8 * 4, 0x5A);
  EXPECT_FALSE(decodePvrtcImage(data.data(), data.size(), 12, 8, out.data(), false));
  EXPECT_FALSE(decodePvrtcImage(data.data(), data.size(), 8, 0, out.data(), false));
  EXPECT_FALSE(decodePvrtcImage(data.data(), data.size() - 1, 8, 8, out.data(), false));
  EXPECT_EQ(out[0], 0x5A);
  // The smallest images still read a whole 2 x 2 grid of blocks.
  EXPECT_EQ(pvrtcDataSize(1, 1, false), 32u);
  EXPECT_EQ(pvrtcDataSize(32, 8, true), 4u * 2 * 8);
  EXPECT_TRUE(decodePvrtcImage(data.data(), data.size(), 1, 1, out.data(), false));
  EXPECT_EQ(rgbaAt(out, 1, 0, 0), (Rgba{255, 255, 255, 255}));
}

}  // namespace
}  // namespace mirelo
