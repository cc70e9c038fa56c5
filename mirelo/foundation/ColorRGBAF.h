/*
 * Holds a colour of four floats with exact member-wise equality and nine opaque named constants.
 * Conversion to bytes goes through ColorRGBA, which multiplies each channel by 255 and truncates.
 */
#pragma once

namespace mirelo {

// A colour of four floats, nominally 0 to 1 (nothing clamps them).
struct ColorRGBAF {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  // Defaults to 0, so a default-built colour is fully transparent black, unlike the constants,
  // whose alpha is 1.
  float a = 0.0f;

  constexpr ColorRGBAF() = default;
  constexpr ColorRGBAF(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}

  // Exact float comparison: two colours that differ only by rounding compare unequal.
  bool operator==(const ColorRGBAF&) const = default;

  static const ColorRGBAF WHITE;
  static const ColorRGBAF YELLOW;
  static const ColorRGBAF GREEN;
  static const ColorRGBAF BLUE;
  static const ColorRGBAF RED;
  static const ColorRGBAF MAGENTA;
  static const ColorRGBAF BLACK;
  static const ColorRGBAF ORANGE;
  static const ColorRGBAF GRAY;
};

inline constexpr ColorRGBAF ColorRGBAF::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr ColorRGBAF ColorRGBAF::YELLOW{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr ColorRGBAF ColorRGBAF::GREEN{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr ColorRGBAF ColorRGBAF::BLUE{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr ColorRGBAF ColorRGBAF::RED{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr ColorRGBAF ColorRGBAF::MAGENTA{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr ColorRGBAF ColorRGBAF::BLACK{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr ColorRGBAF ColorRGBAF::ORANGE{1.0f, 0.5f, 0.0f, 1.0f};
// 0.65f * 255 comes to just under 165.75, which truncates to 165, not the 166 of ColorRGBA::GRAY.
inline constexpr ColorRGBAF ColorRGBAF::GRAY{0.65f, 0.65f, 0.65f, 1.0f};

}  // namespace mirelo
