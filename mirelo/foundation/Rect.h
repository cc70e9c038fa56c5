#pragma once

#include "mirelo/foundation/Size.h"
#include "mirelo/foundation/Vec2.h"

namespace mirelo {

// An axis-aligned rectangle: its bottom-left origin and its size.
struct Rect {
  Vec2 origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}

  void setRect(float x, float y, float width, float height) {
    origin = Vec2(x, y);
    size = Size(width, height);
  }

  float getMinX() const { return origin.x; }
  float getMaxX() const { return origin.x + size.width; }
  float getMinY() const { return origin.y; }
  float getMaxY() const { return origin.y + size.height; }

  // Origins by Vec2::equals, width and height within the float epsilon.
  bool equals(const Rect& r) const;
  // Edges count as inside. A NaN coordinate is never inside: every comparison with it is false.
  bool containsPoint(const Vec2& p) const;

  static const Rect ZERO;
};

inline constexpr Rect Rect::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

// The part of a that lies inside b: its origin the larger of the two, its far edges the smaller, and never a
// negative extent (rectangles that do not meet give a zero width or height).
Rect overlapRect(const Rect& a, const Rect& b);

}  // namespace mirelo
