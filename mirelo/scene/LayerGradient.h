#pragma once

#include <string>

#include "mirelo/scene/LayerColor.h"

namespace mirelo {

// A colour layer whose four corners blend from the start colour (the node's colour) to the end colour
// along a direction vector.
class LayerGradient : public LayerColor {
 public:
  // Opaque black to opaque black.
  static LayerGradient* create();
  static LayerGradient* create(const ColorRGBA& start, const ColorRGBA& end);
  static LayerGradient* create(const ColorRGBA& start, const ColorRGBA& end, const Vec2& vector);

  std::string getDescription() const override;
  bool init() override;
  void updateColor() override;

  bool initWithColor(const ColorRGBA& start, const ColorRGBA& end);
  bool initWithColor(const ColorRGBA& start, const ColorRGBA& end, const Vec2& vector);
  using LayerColor::initWithColor;

  void setStartColor(const ColorRGB& color) { setColor(color); }
  const ColorRGB& getStartColor() const { return realColor_; }
  void setEndColor(const ColorRGB& color);
  const ColorRGB& getEndColor() const { return endColor_; }
  uint8_t getStartOpacity() const { return startOpacity_; }
  uint8_t getEndOpacity() const { return endOpacity_; }
  void setVector(const Vec2& vector);
  const Vec2& getVector() const { return alongVector_; }
  void setCompressedInterpolation(bool compressed);
  bool isCompressedInterpolation() const { return compressedInterpolation_; }

 protected:
  LayerGradient() = default;
  ~LayerGradient() override = default;

  ColorRGB endColor_;
  uint8_t startOpacity_ = 255;
  uint8_t endOpacity_ = 255;
  Vec2 alongVector_{0, -1};
  bool compressedInterpolation_ = true;
};

}  // namespace mirelo
