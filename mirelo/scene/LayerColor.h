#pragma once

#include <memory>
#include <string>

#include "mirelo/foundation/ColorRGBA.h"
#include "mirelo/foundation/ColorRGBAF.h"
#include "mirelo/foundation/Vec2.h"
#include "mirelo/foundation/Vec3.h"
#include "mirelo/render/BlendFunc.h"
#include "mirelo/scene/Layer.h"

namespace mirelo {

class CustomCommand;

// The blend factors of something drawn with blending.
class BlendProtocol {
 public:
  virtual ~BlendProtocol() = default;
  virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
  virtual const BlendFunc& getBlendFunc() const = 0;
};

// A layer filled with one colour: a triangle strip the size of the layer, transformed on the
// processor and drawn through a custom render command.
class LayerColor : public Layer, public BlendProtocol {
 public:
  // Transparent black, the window size.
  static LayerColor* create();
  // The colour, the window size.
  static LayerColor* create(const ColorRGBA& color);

  std::string getDescription() const override;
  void setContentSize(const Size& size) override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  bool init() override;
  void updateColor() override;

  const BlendFunc& getBlendFunc() const override { return blendFunc_; }
  void setBlendFunc(const BlendFunc& blendFunc) override { blendFunc_ = blendFunc; }

  virtual bool initWithColor(const ColorRGBA& color, float width, float height);
  bool initWithColor(const ColorRGBA& color);

  const Vec2* getSquareVertices() const { return squareVertices_; }
  const ColorRGBAF* getSquareColors() const { return squareColors_; }
  // The square vertices through the model-view of the last draw.
  const Vec3* getTransformedVertices() const { return noMVPVertices_; }

 protected:
  LayerColor();
  ~LayerColor() override;

  void onDraw(const Mat4& transform, uint32_t flags);

  BlendFunc blendFunc_;
  Vec2 squareVertices_[4];
  ColorRGBAF squareColors_[4];
  std::unique_ptr<CustomCommand> customCommand_;
  // The transform the last draw queued the command with, which the command's callback draws with.
  Mat4 drawTransform_;
  Vec3 noMVPVertices_[4];
};

}  // namespace mirelo
