#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mirelo/foundation/Mat4.h"
#include "mirelo/foundation/Rect.h"
#include "mirelo/foundation/Size.h"
#include "mirelo/foundation/Vec2.h"
#include "mirelo/render/BlendFunc.h"
#include "mirelo/render/QuadCommand.h"
#include "mirelo/render/TexturedVertex.h"
#include "mirelo/scene/Node.h"
#include "mirelo/scene/TextureProtocol.h"

namespace mirelo {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

// A node that shows one rectangle of one texture as one textured quad: a whole image, a rectangle of a
// texture or a named sprite-sheet frame (possibly stored turned and trimmed).
//
// Self-rendering, it queues one quad command per frame and the renderer merges neighbours of the same
// material. While it belongs to a SpriteBatchNode it never draws itself: its quad lives in the batch node's
// atlas and updateTransform rewrites it there when it changed. Sizes and rectangles are in points.
class Sprite : public Node, public TextureProtocol {
 public:
  // The shared 2x2 opaque white texture's key in the texture cache.
  static const char* const WHITE_TEXTURE_KEY;

  // The white texture with a zero rectangle.
  static Sprite* create();
  static Sprite* createFromTexture(Texture2D* texture);
  static Sprite* createFromTextureRect(Texture2D* texture, const Rect& rect, bool rotated = false);
  // Null when the image cannot be loaded.
  static Sprite* createFromFile(const std::string& fileName);
  // Null for a null frame.
  static Sprite* createFromFrame(SpriteFrame* frame);
  // Null when the sprite-frame cache holds no such frame.
  static Sprite* createFromFrameName(const std::string& name);

  // --- Node ---
  std::string getDescription() const override;
  void setScaleX(float scaleX) override;
  void setScaleY(float scaleY) override;
  void setScale(float scale) override;
  void setScale(float scaleX, float scaleY) override;
  void setPosition(const Vec2& position) override;
  void setPosition(float x, float y) override;
  void setPositionZ(float positionZ) override;
  void setSkewX(float skewX) override;
  void setSkewY(float skewY) override;
  void setAnchorPoint(const Vec2& anchorPoint) override;
  void setVisible(bool visible) override;
  void setRotation(float rotation) override;
  void setRotationSkewX(float rotationX) override;
  void setRotationSkewY(float rotationY) override;
  void setIgnoreAnchorPointForPosition(bool ignore) override;
  using Node::addChild;
  void addChild(Node* child, int32_t localZOrder, int32_t tag) override;
  void addChild(Node* child, int32_t localZOrder, const std::string& name) override;
  using Node::removeChild;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void reorderChild(Node* child, int32_t localZOrder) override;
  void sortAllChildren() override;
  void onEnter() override;
  using Node::draw;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  void updateTransform() override;
  void setOpacityModifyRGB(bool modify) override;
  bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }
  bool init() override;
  void updateColor() override;
  // The colour of a quad's vertices: the displayed colour and opacity, with the colour scaled by the
  // opacity when the texture's alpha is premultiplied. Nodes that draw quads of their own share it.
  static ColorRGBA vertexColor(const ColorRGB& displayedColor, uint8_t displayedOpacity,
                               bool opacityModifyRGB);

  // --- batch ---
  virtual SpriteBatchNode* getBatchNode() const { return batchNode_; }
  virtual void setBatchNode(SpriteBatchNode* batchNode);

  // --- texture ---
  // The texture cache's texture for the file (the white texture when it cannot be loaded), whole.
  virtual void setTextureFile(const std::string& fileName);
  void setTexture(Texture2D* texture) override;
  Texture2D* getTexture() const override { return texture_; }
  virtual void setTextureRect(const Rect& rect);
  virtual void setTextureRectRotated(const Rect& rect, bool rotated, const Size& untrimmedSize);
  virtual void setVertexRect(const Rect& rect) { rect_ = rect; }

  // --- frames ---
  // A name the sprite-frame cache lacks, or a null frame, leaves the sprite as it is.
  virtual void setFrameByName(const std::string& name);
  virtual void setFrame(SpriteFrame* frame);
  virtual void setDisplayedFrame(SpriteFrame* frame) { setFrame(frame); }
  virtual bool isFrameDisplayed(SpriteFrame* frame) const;
  // A new frame describing what the sprite shows now (not the frame given to setFrame).
  virtual SpriteFrame* getFrame() const;
  virtual SpriteFrame* getDisplayedFrame() const { return getFrame(); }
  virtual SpriteFrame* currentFrame() const { return getFrame(); }
  // A missing animation or an index out of range leaves the sprite as it is.
  virtual void setFrameFromAnimation(const std::string& animationName, int64_t frameIndex);

  virtual bool isDirty() const { return dirty_; }
  virtual void setDirty(bool dirty) { dirty_ = dirty; }
  void setBlendFunc(const BlendFunc& blendFunc) override { blendFunc_ = blendFunc; }
  const BlendFunc& getBlendFunc() const override { return blendFunc_; }

  // --- initialisers ---
  virtual bool initFromTexture(Texture2D* texture);
  virtual bool initFromTextureRect(Texture2D* texture, const Rect& rect);
  // The designated initialiser.
  virtual bool initFromTextureRectRotated(Texture2D* texture, const Rect& rect, bool rotated);
  virtual bool initFromFrame(SpriteFrame* frame);
  // False when the sprite-frame cache holds no such frame.
  virtual bool initFromFrameName(const std::string& name);
  virtual bool initFromFile(const std::string& fileName);
  virtual bool initFromFileRect(const std::string& fileName, const Rect& rect);

  virtual void setTextureCoords(const Rect& rectInPoints);
  virtual void updateBlendFunc();
  virtual void setReorderDirtyRecursively();
  virtual void setDirtyRecursively(bool dirty);

  // --- plain accessors ---
  const Rect& getTextureRect() const { return rect_; }
  bool isTextureRectRotated() const { return rectRotated_; }
  const Vec2& getOffsetPosition() const { return offsetPosition_; }
  const Vec2& getFrameOffset() const { return frameOffset_; }
  const TexturedQuad& getQuad() const { return quad_; }
  TextureAtlas* getTextureAtlas() const { return textureAtlas_; }
  void setTextureAtlas(TextureAtlas* atlas) { textureAtlas_ = atlas; }
  int64_t getAtlasIndex() const { return atlasIndex_; }
  void setAtlasIndex(int64_t index) { atlasIndex_ = index; }
  bool isHiddenByAncestor() const { return hiddenByAncestor_; }
  bool isInsideBounds() const { return insideBounds_; }
  bool isRecursiveDirty() const { return recursiveDirty_; }
  SpriteFrame* getHeldFrame() const { return frame_; }

  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

 protected:
  Sprite();
  ~Sprite() override;

  // Allocates, runs one initialiser, autoreleases; deletes and gives null when it fails.
  template <typename Init>
  static Sprite* makeSprite(Init init);

  // After a transform change: mark this sprite (and its children) for rewriting into the batch.
  void markTransformChanged();
  // The node-to-batch-node transform. For a sprite straight under the batch node (nearly every one) it is
  // the node-to-parent transform, read where the node keeps it; only a sprite inside another sprite keeps
  // a product of its own (identity until its first batched update), made on first use.
  const Mat4& transformToBatch() const;
  Mat4& nestedBatchTransform();
  // While batched: the sprite this one is a child of, or null when its parent is the batch node itself
  // (or it has none).
  Sprite* batchedParentSprite() const;
  // The self-rendering vertex positions from the offset position and the rect.
  void setSelfRenderedVertices();

  // What a self-rendering sprite reads and writes in a frame in which it moves first, together (see Node):
  // the flags, the material, the render command and the quad; the batched mode's state follows.
  bool dirty_ = false;
  bool recursiveDirty_ = false;
  bool hiddenByAncestor_ = false;
  bool insideBounds_ = true;
  bool opacityModifyRGB_ = false;
  bool rectRotated_ = false;
  BlendFunc blendFunc_;
  Texture2D* texture_ = nullptr;          // retained
  SpriteBatchNode* batchNode_ = nullptr;  // not retained
  QuadCommand quadCommand_;
  TexturedQuad quad_;

  TextureAtlas* textureAtlas_ = nullptr;  // not owned
  int64_t atlasIndex_ = -1;
  SpriteFrame* frame_ = nullptr;  // retained
  Rect rect_;
  Vec2 offsetPosition_;
  Vec2 frameOffset_;
  // The node-to-batch-node transform of a sprite inside another batched sprite, made on its first batched
  // update: most sprites never need one.
  std::unique_ptr<Mat4> transformToBatch_;
};

}  // namespace mirelo
