/*
 * Defines a three-byte colour with member-wise equality and nine named constants. A default-built
 * value is black, and the conversion from ColorRGBA, which drops alpha, is explicit.
 */
#pragma once

#include <cstdint>

namespace mirelo {

// Only forward declared here; the conversion constructor that needs the full type is defined in
// the .cpp.
struct ColorRGBA;

// An opaque colour of three bytes.
struct ColorRGB {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;

  constexpr ColorRGB() = default;
  constexpr ColorRGB(uint8_t rr, uint8_t gg, uint8_t bb) : r(rr), g(gg), b(bb) {}
  // Drops the alpha.
  explicit ColorRGB(const ColorRGBA& c);

  // Compares r, g and b, so colours differing in any one byte are unequal.
  bool operator==(const ColorRGB&) const = default;

  static const ColorRGB WHITE;
  static const ColorRGB YELLOW;
  static const ColorRGB GREEN;
  static const ColorRGB BLUE;
  static const ColorRGB RED;
  static const ColorRGB MAGENTA;
  static const ColorRGB BLACK;
  static const ColorRGB ORANGE;
  static const ColorRGB GRAY;
};

inline constexpr ColorRGB ColorRGB::WHITE{255, 255, 255};
inline constexpr ColorRGB ColorRGB::YELLOW{255, 255, 0};
inline constexpr ColorRGB ColorRGB::GREEN{0, 255, 0};
inline constexpr ColorRGB ColorRGB::BLUE{0, 0, 255};
inline constexpr ColorRGB ColorRGB::RED{255, 0, 0};
inline constexpr ColorRGB ColorRGB::MAGENTA{255, 0, 255};
inline constexpr ColorRGB ColorRGB::BLACK{0, 0, 0};
// The green of 127 equals ColorRGBAF::ORANGE's 0.5 converted through ColorRGBA: 0.5 * 255 = 127.5,
// which truncates to 127.
inline constexpr ColorRGB ColorRGB::ORANGE{255, 127, 0};
inline constexpr ColorRGB ColorRGB::GRAY{166, 166, 166};

}  // namespace mirelo
