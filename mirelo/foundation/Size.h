#pragma once

namespace mirelo {

// A width and a height in float units.
struct Size {
  float width = 0.0f;
  float height = 0.0f;

  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}

  void setSize(float w, float h) {
    width = w;
    height = h;
  }

  Size operator+(const Size& s) const { return Size(width + s.width, height + s.height); }
  Size operator-(const Size& s) const { return Size(width - s.width, height - s.height); }
  Size operator*(float f) const { return Size(width * f, height * f); }

  // True when width and height each differ by strictly less than the float epsilon.
  bool equals(const Size& s) const;

  static const Size ZERO;
};

inline constexpr Size Size::ZERO{0.0f, 0.0f};

}  // namespace mirelo
