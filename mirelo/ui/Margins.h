#pragma once

namespace mirelo::ui {

// Space kept around a widget inside its layout, in points.
struct Margins {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;

  constexpr Margins() = default;
  constexpr Margins(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
  bool operator==(const Margins&) const = default;
};

}  // namespace mirelo::ui
