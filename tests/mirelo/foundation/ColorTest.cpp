#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <type_traits>

#include "mirelo/foundation/ColorRGB.h"
#include "mirelo/foundation/ColorRGBA.h"
#include "mirelo/foundation/ColorRGBAF.h"

namespace mirelo {
namespace {

// Vertex colours are uploaded as four normalised bytes.
static_assert(std::is_trivially_copyable_v<ColorRGBA> && sizeof(ColorRGBA) == 4);
static_assert(std::is_trivially_copyable_v<ColorRGB> && sizeof(ColorRGB) == 3);
static_assert(std::is_trivially_copyable_v<ColorRGBAF> && sizeof(ColorRGBAF) == 16);

struct Named {
  const char* name;
  ColorRGB rgb;
  ColorRGBA rgba;
  ColorRGBAF rgbaf;
};

const Named kNamed[] = {
    {"WHITE", ColorRGB::WHITE, ColorRGBA::WHITE, ColorRGBAF::WHITE},
    {"YELLOW", ColorRGB::YELLOW, ColorRGBA::YELLOW, ColorRGBAF::YELLOW},
    {"GREEN", ColorRGB::GREEN, ColorRGBA::GREEN, ColorRGBAF::GREEN},
    {"BLUE", ColorRGB::BLUE, ColorRGBA::BLUE, ColorRGBAF::BLUE},
    {"RED", ColorRGB::RED, ColorRGBA::RED, ColorRGBAF::RED},
    {"MAGENTA", ColorRGB::MAGENTA, ColorRGBA::MAGENTA, ColorRGBAF::MAGENTA},
    {"BLACK", ColorRGB::BLACK, ColorRGBA::BLACK, ColorRGBAF::BLACK},
    {"ORANGE", ColorRGB::ORANGE, ColorRGBA::ORANGE, ColorRGBAF::ORANGE},
    {"GRAY", ColorRGB::GRAY, ColorRGBA::GRAY, ColorRGBAF::GRAY},
};

TEST(Color, NamedConstantsAgreeAcrossTheThreeTypes) {
  for (const Named& c : kNamed) {
    EXPECT_EQ(ColorRGBA(c.rgb), c.rgba) << c.name;  // opaque, same channels
    EXPECT_EQ(ColorRGB(c.rgba), c.rgb) << c.name;
    EXPECT_EQ(c.rgba.a, 255) << c.name;
    EXPECT_EQ(c.rgbaf.a, 1.0f) << c.name;
    // The float forms convert to the byte forms, except gray: 0.65 x 255 truncates to 165.
    if (std::string(c.name) != "GRAY") EXPECT_EQ(ColorRGBA(c.rgbaf), c.rgba) << c.name;
  }
  EXPECT_EQ(ColorRGB::ORANGE, ColorRGB(255, 127, 0));
  EXPECT_EQ(ColorRGB::GRAY, ColorRGB(166, 166, 166));
  EXPECT_EQ(ColorRGBAF::GRAY, ColorRGBAF(0.65f, 0.65f, 0.65f, 1));
  EXPECT_EQ(ColorRGBA(ColorRGBAF::GRAY), ColorRGBA(165, 165, 165, 255));
  EXPECT_EQ(ColorRGBA::BLACK, ColorRGBA(0, 0, 0, 255));
}

TEST(Color, DefaultsAreTransparentBlack) {
  EXPECT_EQ(ColorRGB(), ColorRGB(0, 0, 0));
  EXPECT_EQ(ColorRGBA(), ColorRGBA(0, 0, 0, 0));
  EXPECT_EQ(ColorRGBAF(), ColorRGBAF(0, 0, 0, 0));
}

TEST(Color, FloatToByteTruncatesAndWrapsWithoutClamping) {
  struct Case {
    float in;
    uint8_t out;
  };
  const Case cases[] = {
      {0.0f, 0},
      {1.0f, 255},
      {0.5f, 127},  // truncation, not rounding
      {0.999f, 254},
      {1.5f, 126},  // 382 keeps only its low byte
      {2.0f, 254},
      {-0.5f, 129},  // -127 as a byte
      {-1.0f, 1},
      {0.003f, 0},
      // Beyond what an int holds the conversion has no integer result; such channels become 0.
      {1e30f, 0},
      {-1e30f, 0},
      {INFINITY, 0},
      {NAN, 0},
  };
  for (const Case& c : cases) {
    const ColorRGBA rgba(ColorRGBAF(c.in, c.in, c.in, c.in));
    EXPECT_EQ(rgba, ColorRGBA(c.out, c.out, c.out, c.out)) << c.in;
  }
  // Every channel converts on its own.
  EXPECT_EQ(ColorRGBA(ColorRGBAF(1, 0.5f, 0, 1)), ColorRGBA(255, 127, 0, 255));
  // The largest scaled value that still fits in an int keeps its low byte.
  const float nearLimit = 8388607.0f;  // x 255 = 2139094785, below INT_MAX
  EXPECT_EQ(ColorRGBA(ColorRGBAF(nearLimit, 0, 0, 0)).r, static_cast<uint8_t>(2139094785));
}

}  // namespace
}  // namespace mirelo
