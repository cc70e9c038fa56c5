#pragma once

#include <cstdint>

#include "mirelo/foundation/ColorRGB.h"
#include "mirelo/render/BlendFunc.h"
#include "mirelo/render/QuadCommand.h"
#include "mirelo/scene/Node.h"
#include "mirelo/scene/TextureProtocol.h"

namespace mirelo {

class TextureAtlas;

// A node that draws a run of equal cells of one texture (items of item width x item height, counted across
// and down the texture) with one quad command. Subclasses fill the quads in updateAtlasValues.
class AtlasNode : public Node, public TextureProtocol {
 public:
  // Item sizes in points (pixels with setIgnoreContentScale). Refuses a null texture and item sizes below 1,
  // which would leave no cells to count.
  virtual bool initFromTexture(Texture2D* texture, int32_t itemWidth, int32_t itemHeight,
                               int64_t quadCapacity);

  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  void setOpacity(uint8_t opacity) override;
  const ColorRGB& getColor() const override;
  void setColor(const ColorRGB& color) override;
  void setOpacityModifyRGB(bool modify) override;
  bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }

  virtual void updateAtlasValues() {}
  Texture2D* getTexture() const override;
  void setTexture(Texture2D* texture) override;
  void setBlendFunc(const BlendFunc& blendFunc) override { blendFunc_ = blendFunc; }
  const BlendFunc& getBlendFunc() const override { return blendFunc_; }

  // Cell sizes are taken as texture pixels rather than points; the cells are counted and filled again.
  void setIgnoreContentScale(bool ignore);
  bool isIgnoreContentScale() const { return ignoreContentScale_; }

  TextureAtlas* getTextureAtlas() const { return textureAtlas_; }
  int64_t getQuadsToDraw() const { return quadsToDraw_; }
  void setQuadsToDraw(int64_t quadsToDraw) { quadsToDraw_ = quadsToDraw; }
  int32_t getItemsPerRow() const { return itemsPerRow_; }
  int32_t getItemsPerColumn() const { return itemsPerColumn_; }
  int32_t getItemWidth() const { return itemWidth_; }
  int32_t getItemHeight() const { return itemHeight_; }

 protected:
  AtlasNode();
  ~AtlasNode() override;

  void updateBlendFunc();
  void computeItemCounts();
  // The size of one cell in texture pixels.
  float cellWidthInPixels() const;
  float cellHeightInPixels() const;
  // The colour every vertex gets: the displayed colour and opacity, premultiplied as for sprites when the
  // opacity modifies the colour.
  ColorRGBA quadColor() const;

  int32_t itemsPerRow_ = 0;
  int32_t itemsPerColumn_ = 0;
  int32_t itemWidth_ = 0;
  int32_t itemHeight_ = 0;
  ColorRGB colorUnmodified_ = ColorRGB(0, 0, 0);
  TextureAtlas* textureAtlas_ = nullptr;
  bool opacityModifyRGB_ = false;
  BlendFunc blendFunc_;
  int64_t quadsToDraw_ = 0;
  bool ignoreContentScale_ = false;
  QuadCommand quadCommand_;
};

}  // namespace mirelo
