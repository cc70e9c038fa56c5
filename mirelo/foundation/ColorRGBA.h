#pragma once

#include <cstdint>

#include "mirelo/foundation/ColorRGB.h"
#include "mirelo/foundation/ColorRGBAF.h"

namespace mirelo {

// A colour with alpha, four bytes.
struct ColorRGBA {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;

  constexpr ColorRGBA() = default;
  constexpr ColorRGBA(uint8_t rr, uint8_t gg, uint8_t bb, uint8_t aa) : r(rr), g(gg), b(bb), a(aa) {}
  // Opaque: alpha 255.
  explicit constexpr ColorRGBA(const ColorRGB& c) : r(c.r), g(c.g), b(c.b), a(255) {}
  // Each channel is the float times 255, truncated toward zero, keeping only the low byte: no clamping and
  // no rounding, so 0.5 gives 127 and 1.5 gives 382 & 0xFF = 126.
  explicit ColorRGBA(const ColorRGBAF& c);

  bool operator==(const ColorRGBA&) const = default;

  static const ColorRGBA WHITE;
  static const ColorRGBA YELLOW;
  static const ColorRGBA GREEN;
  static const ColorRGBA BLUE;
  static const ColorRGBA RED;
  static const ColorRGBA MAGENTA;
  static const ColorRGBA BLACK;
  static const ColorRGBA ORANGE;
  static const ColorRGBA GRAY;
};

inline constexpr ColorRGBA ColorRGBA::WHITE{255, 255, 255, 255};
inline constexpr ColorRGBA ColorRGBA::YELLOW{255, 255, 0, 255};
inline constexpr ColorRGBA ColorRGBA::GREEN{0, 255, 0, 255};
inline constexpr ColorRGBA ColorRGBA::BLUE{0, 0, 255, 255};
inline constexpr ColorRGBA ColorRGBA::RED{255, 0, 0, 255};
inline constexpr ColorRGBA ColorRGBA::MAGENTA{255, 0, 255, 255};
inline constexpr ColorRGBA ColorRGBA::BLACK{0, 0, 0, 255};
inline constexpr ColorRGBA ColorRGBA::ORANGE{255, 127, 0, 255};
inline constexpr ColorRGBA ColorRGBA::GRAY{166, 166, 166, 255};

}  // namespace mirelo
