/*
 * Turns the layer's four corner colours into a linear gradient. The setters store the end colour,
 * direction or compression and rerun updateColor. It first lets LayerColor fill a uniform colour.
 * It then overwrites each corner with a blend between start and end, weighted by where the corner
 * lies along the normalized direction.
 */
#include "mirelo/scene/LayerGradient.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace mirelo {

LayerGradient* LayerGradient::create() {
  auto* layer = new (std::nothrow) LayerGradient();
  if (layer == nullptr) return nullptr;
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

LayerGradient* LayerGradient::create(const ColorRGBA& start, const ColorRGBA& end) {
  return create(start, end, Vec2(0, -1));
}

LayerGradient* LayerGradient::create(const ColorRGBA& start, const ColorRGBA& end, const Vec2& vector) {
  auto* layer = new (std::nothrow) LayerGradient();
  if (layer == nullptr) return nullptr;
  if (!layer->initWithColor(start, end, vector)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool LayerGradient::init() {
  return initWithColor(ColorRGBA(0, 0, 0, 255), ColorRGBA(0, 0, 0, 255));
}

bool LayerGradient::initWithColor(const ColorRGBA& start, const ColorRGBA& end) {
  return initWithColor(start, end, Vec2(0, -1));
}

bool LayerGradient::initWithColor(const ColorRGBA& start, const ColorRGBA& end, const Vec2& vector) {
  // These are set before LayerColor::initWithColor, whose updateColor call reaches this class's
  // override and reads them; the start alpha is kept apart and the node itself made opaque.
  endColor_ = ColorRGB(end.r, end.g, end.b);
  endOpacity_ = end.a;
  startOpacity_ = start.a;
  alongVector_ = vector;
  compressedInterpolation_ = true;
  return LayerColor::initWithColor(ColorRGBA(start.r, start.g, start.b, 255));
}

std::string LayerGradient::getDescription() const {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "<LayerGradient | Tag = %d>", static_cast<int>(tag_));
  return buffer;
}

void LayerGradient::setEndColor(const ColorRGB& color) {
  endColor_ = color;
  updateColor();
}

void LayerGradient::setVector(const Vec2& vector) {
  alongVector_ = vector;
  updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compressed) {
  compressedInterpolation_ = compressed;
  updateColor();
}

void LayerGradient::updateColor() {
  LayerColor::updateColor();

  const float h = alongVector_.length();
  // A zero vector leaves the uniform start colour with the node's own opacity.
  if (h == 0) return;

  constexpr float c = 1.4142135f;
  Vec2 u(alongVector_.x / h, alongVector_.y / h);
  if (compressedInterpolation_) {
    // Scales so |u.x|+|u.y| equals c: (0,-1) becomes (0,-1.414), while a diagonal is left
    // unchanged.
    const float hScale = 1.0f / (std::fabs(u.x) + std::fabs(u.y));
    u = u * (hScale * c);
  }

  const float opacity = displayedOpacity_ / 255.0f;
  const ColorRGBAF s(displayedColor_.r / 255.0f, displayedColor_.g / 255.0f, displayedColor_.b / 255.0f,
                     startOpacity_ * opacity / 255.0f);
  const ColorRGBAF e(endColor_.r / 255.0f, endColor_.g / 255.0f, endColor_.b / 255.0f,
                     endOpacity_ * opacity / 255.0f);

  // Corner weights run from 0 (start) to 1 (end). With the default (0,-1) compressed, corners 0
  // and 1 get 0 and corners 2 and 3 get 1. Uncompressed, they get about 0.146 and 0.854.
  const float t[4] = {
      (c + u.x + u.y) / 2.828427f,
      (c - u.x + u.y) / 2.828427f,
      (c + u.x - u.y) / 2.828427f,
      (c - u.x - u.y) / 2.828427f,
  };
  for (int i = 0; i < 4; ++i) {
    squareColors_[i].r = s.r + (e.r - s.r) * t[i];
    squareColors_[i].g = s.g + (e.g - s.g) * t[i];
    squareColors_[i].b = s.b + (e.b - s.b) * t[i];
    squareColors_[i].a = s.a + (e.a - s.a) * t[i];
  }
}

}  // namespace mirelo
