#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "mirelo/foundation/Rect.h"
#include "mirelo/foundation/Size.h"
#include "mirelo/foundation/Vec2.h"
#include "mirelo/foundation/Vector.h"
#include "mirelo/render/BlendFunc.h"
#include "mirelo/scene/LayerColor.h"
#include "mirelo/scene/Node.h"
#include "mirelo/ui/FlippedScale.h"

namespace mirelo {

class Sprite;
class SpriteBatchNode;
class SpriteFrame;
class Texture2D;

namespace ui {

// Draws one image either whole or cut into nine slices, so that it stretches to any content size while its
// corners keep their size, its edges stretch along one axis and its centre along both. The whole-image
// sprite and the slices are held and visited by this node itself; they are not among its children.
//
// Cap insets describe the centre cell in the image's untrimmed box, with y downwards from the box's top
// edge (x = left column width, y = top row height, width and height = the centre cell). Zero insets mean
// thirds. A frame trimmed in a sprite sheet keeps its transparent margins: its cells lose only the parts
// that were cut away.
class Scale9Sprite : public FlippedScale<Node>, public BlendProtocol {
 public:
  // The nine cells, in the order of their named places.
  enum Slice : int { kTopLeft, kTop, kTopRight, kLeft, kCentre, kRight, kBottomLeft, kBottom, kBottomRight };

  // An empty nine-slice sprite; null only when the allocation fails.
  static Scale9Sprite* create();

  // --- Node ---
  void setAnchorPoint(const Vec2& anchorPoint) override;
  void setContentSize(const Size& size) override;
  void onEnter() override;
  void onEnterTransitionFinished() override;
  void onExit() override;
  void onExitTransitionStart() override;
  void cleanup() override;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  using Node::visit;
  void updateDisplayedOpacity(uint8_t parentOpacity) override;
  void updateDisplayedColor(const ColorRGB& parentColor) override;
  void setCameraMask(uint16_t mask, bool applyChildren = true) override;
  // Empty: no image, true.
  bool init() override;
  void disableCascadeOpacity() override;
  void disableCascadeColor() override;

  // --- initialisers: each loads an image; a missing one leaves the sprite empty (see each) ---
  virtual bool initWithFileAndInsets(const std::string& file, const Rect& rect, const Rect& capInsets);
  virtual bool initWithFileRect(const std::string& file, const Rect& rect);
  virtual bool initWithInsetsAndFile(const Rect& capInsets, const std::string& file);
  virtual bool initWithFile(const std::string& file);
  virtual bool initWithFrameAndInsets(SpriteFrame* frame, const Rect& capInsets);
  virtual bool initWithFrame(SpriteFrame* frame);
  // False when the sprite-frame cache holds no such frame.
  virtual bool initWithFrameNameAndInsets(const std::string& name, const Rect& capInsets);
  virtual bool initWithFrameName(const std::string& name);
  virtual bool initWithSpriteRotated(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
  virtual bool initWithSprite(Sprite* sprite, const Rect& rect, const Rect& capInsets);
  // True in every case, also when there is no sprite or its image could not be taken.
  virtual bool initWithSpriteFull(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& untrimmedSize, const Rect& capInsets);
  virtual bool initWithBatchNodeRotated(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                        const Rect& capInsets);
  virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);

  // --- BlendProtocol ---
  void setBlendFunc(const BlendFunc& blendFunc) override;
  const BlendFunc& getBlendFunc() const override { return blendFunc_; }

  virtual bool updateWithSpriteRect(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
  // Takes the image of the sprite (or gives the existing image sprite its frame) and rebuilds the slices.
  // False when there is no image to take; the old slices are gone by then.
  virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                const Size& untrimmedSize, const Rect& capInsets);
  virtual void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

  // Lays the pieces out and sorts the slices when they are marked so; every visit starts with it.
  virtual void prepareForVisit();

  // Switches between drawing the whole image and drawing it as nine slices.
  void setNineSliceEnabled(bool enabled);
  bool isNineSliceEnabled() const { return nineSliceEnabled_; }
  // Slices the current image again with new insets, keeping the content size.
  void resetCapInsets(const Rect& capInsets);
  void setStretchedSize(const Size& size);
  const Size& getStretchedSize() const { return stretchedSize_; }
  // 0 the normal look, 1 a grey look (luminance, untinted); other values change nothing.
  void setShadeState(int32_t state);

  const Rect& getCapInsets() const { return capInsets_; }
  const Size& getUntrimmedSize() const { return untrimmedSize_; }
  Sprite* getSprite() const { return imageSprite_; }
  // The slice in that place, or null when its cell has no area (or nine-slice drawing is off).
  Sprite* getSlice(Slice which) const { return slicePlaces_[which]; }
  const Vector<Node*>& getSlices() const { return slices_; }
  const Vec2& getCentreOffset() const { return centreOffset_; }

  // The name under which the grey program is kept in the program cache.
  static const char* const kGrayProgramName;

  Scale9Sprite(const Scale9Sprite&) = delete;
  Scale9Sprite& operator=(const Scale9Sprite&) = delete;

 protected:
  Scale9Sprite();
  ~Scale9Sprite() override;

 private:
  void cleanupSlices();
  void chooseBlendFunc(Texture2D* texture);
  void spreadBlendFunc();
  void createSlices();
  void layoutSlices();
  void placeWholeImage();
  template <typename Fn>
  void forEachSlice(Fn fn) const;

  bool initialisedOnce_ = false;
  Rect spriteRect_;
  bool rotated_ = false;
  Rect capInsets_;
  bool positionsDirty_ = true;
  Sprite* imageSprite_ = nullptr;         // retained
  std::array<Sprite*, 9> slicePlaces_{};  // each retained
  bool nineSliceEnabled_ = true;
  BlendFunc blendFunc_;
  Size topLeftSize_;
  Size centreSize_;
  Size bottomRightSize_;
  Vec2 centreOffset_;
  Size untrimmedSize_;
  Vec2 offset_;
  Size stretchedSize_;
  Rect givenCapInsets_;
  Vector<Node*> slices_;
  bool slicesUnsorted_ = false;
};

}  // namespace ui
}  // namespace mirelo
