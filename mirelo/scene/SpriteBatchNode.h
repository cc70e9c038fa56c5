#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mirelo/render/BatchCommand.h"
#include "mirelo/render/BlendFunc.h"
#include "mirelo/scene/Node.h"
#include "mirelo/scene/TextureProtocol.h"

namespace mirelo {

class Sprite;
class Texture2D;
class TextureAtlas;

// Draws all its descendant sprites, which share its texture, with one batch command: their quads live in
// one texture atlas in scene-graph drawing order (descendant i has atlas index i), and the whole atlas is
// drawn with one call. Children that are not sprites of the batch's texture are refused with a log line.
class SpriteBatchNode : public Node, public TextureProtocol {
 public:
  static constexpr int64_t DEFAULT_CAPACITY = 29;

  static SpriteBatchNode* createFromTexture(Texture2D* texture, int64_t capacity = DEFAULT_CAPACITY);
  bool initFromTexture(Texture2D* texture, int64_t capacity);

  // --- Node ---
  std::string getDescription() const override;
  using Node::addChild;
  void addChild(Node* child, int32_t localZOrder, int32_t tag) override;
  void addChild(Node* child, int32_t localZOrder, const std::string& name) override;
  using Node::removeChild;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void reorderChild(Node* child, int32_t localZOrder) override;
  void sortAllChildren() override;
  using Node::draw;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  using Node::visit;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  bool init() override;

  // --- TextureProtocol ---
  Texture2D* getTexture() const override;
  void setTexture(Texture2D* texture) override;
  void setBlendFunc(const BlendFunc& blendFunc) override { blendFunc_ = blendFunc; }
  const BlendFunc& getBlendFunc() const override { return blendFunc_; }

  void updateBlendFunc();
  TextureAtlas* getTextureAtlas() const { return textureAtlas_; }
  const std::vector<Sprite*>& getDescendants() const { return descendants_; }
  void setChildrenUnsorted(bool unsorted) { reorderChildDirty_ = unsorted; }

  // Attaching and detaching a sprite with all its descendants (also used by batched sprites).
  void attachSprite(Sprite* sprite);
  void detachSprite(Sprite* sprite);
  // The entry points of labels for their letter sprites.
  void insertSpriteQuad(Sprite* sprite, int64_t index);
  void adoptSprite(Sprite* sprite, int32_t z, int32_t tag);

  // Whether child may join this batch: a sprite of the batch's texture (logs why not).
  bool acceptsSprite(const Node* child, const char* caller) const;

  SpriteBatchNode(const SpriteBatchNode&) = delete;
  SpriteBatchNode& operator=(const SpriteBatchNode&) = delete;

 protected:
  SpriteBatchNode();
  ~SpriteBatchNode() override;

  void growAtlas();
  void renumberSprite(Sprite* sprite, int64_t* index);
  void swapQuads(int64_t oldIndex, int64_t newIndex);

  TextureAtlas* textureAtlas_ = nullptr;  // one reference
  BlendFunc blendFunc_;
  BatchCommand batchCommand_;
  std::vector<Sprite*> descendants_;  // not retained
};

}  // namespace mirelo
