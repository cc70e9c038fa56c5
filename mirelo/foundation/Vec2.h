#pragma once

namespace mirelo {

// A 2D point or direction in float coordinates.
struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

  Vec2& operator+=(const Vec2& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  Vec2& operator-=(const Vec2& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  Vec2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }

  float length() const;
  // A unit-length copy. A vector whose squared length is exactly 1 comes back as it is (no rounding from
  // a needless division); one shorter than the tiny tolerance also comes back as it is, so zero stays zero.
  Vec2 getNormalized() const;
  // True when both components differ by strictly less than the float epsilon.
  bool equals(const Vec2& v) const;

  static const Vec2 ZERO;
};

inline constexpr Vec2 Vec2::ZERO{0.0f, 0.0f};

inline Vec2 operator+(Vec2 a, const Vec2& b) {
  return a += b;
}
inline Vec2 operator-(Vec2 a, const Vec2& b) {
  return a -= b;
}
inline Vec2 operator*(Vec2 a, float s) {
  return a *= s;
}

}  // namespace mirelo
