/*
 * Keeps every sprite added beneath it, including children of those sprites, as quads in one
 * texture atlas and draws them all with one batch command. descendants_ holds those sprites in
 * atlas order, and each sprite's atlas index must match its slot there; attachSprite, detachSprite
 * and swapQuads keep the two in step. A child is accepted only if it and all its descendants are
 * sprites using the batch node's texture. Each visit first renumbers the quads in z order if
 * children were reordered or added, then draw has every child rewrite its quad before the atlas is
 * queued. insertSpriteQuad and adoptSprite place a sprite at an index the caller chooses instead.
 */
#include "mirelo/scene/SpriteBatchNode.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "mirelo/foundation/Log.h"
#include "mirelo/render/GLProgram.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/render/Texture2D.h"
#include "mirelo/render/TextureAtlas.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Sprite.h"

namespace mirelo {

// Gives null when allocation or initialisation fails.
SpriteBatchNode* SpriteBatchNode::createFromTexture(Texture2D* texture, int64_t capacity) {
  auto* node = new (std::nothrow) SpriteBatchNode();
  if (!node) return nullptr;
  if (!node->initFromTexture(texture, capacity)) {
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}

SpriteBatchNode::SpriteBatchNode() = default;

SpriteBatchNode::~SpriteBatchNode() {
  safeRelease(textureAtlas_);
}

bool SpriteBatchNode::initFromTexture(Texture2D* texture, int64_t capacity) {
  if (!texture) return false;
  blendFunc_ = BlendFunc::forAlpha(texture->hasPremultipliedAlpha());
  // A capacity of zero or less becomes DEFAULT_CAPACITY.
  if (capacity <= 0) capacity = DEFAULT_CAPACITY;
  // Releasing first lets a second init replace an existing atlas instead of dropping it while
  // still held.
  safeRelease(textureAtlas_);
  textureAtlas_ = new (std::nothrow) TextureAtlas();
  if (!textureAtlas_ || !textureAtlas_->initFromTexture(texture, capacity)) {
    safeRelease(textureAtlas_);
    textureAtlas_ = nullptr;
    return false;
  }
  updateBlendFunc();
  // Reserving to the atlas capacity spares reallocations until that many sprites are added.
  children_.reserve(static_cast<size_t>(capacity));
  descendants_.reserve(static_cast<size_t>(capacity));
  setGLProgramState(GLProgramState::getForProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
  return true;
}

// Initialises with a new empty texture and the default capacity.
bool SpriteBatchNode::init() {
  auto* texture = new (std::nothrow) Texture2D();
  if (!texture) return false;
  texture->autorelease();
  return initFromTexture(texture, 0);
}

void SpriteBatchNode::updateBlendFunc() {
  Texture2D* texture = getTexture();
  // A missing texture counts as not premultiplied.
  const bool premultiplied = texture && texture->hasPremultipliedAlpha();
  blendFunc_ = BlendFunc::forAlpha(premultiplied);
  setOpacityModifyRGB(premultiplied);
}

Texture2D* SpriteBatchNode::getTexture() const {
  return textureAtlas_ ? textureAtlas_->getTexture() : nullptr;
}

void SpriteBatchNode::setTexture(Texture2D* texture) {
  if (textureAtlas_) textureAtlas_->setTexture(texture);
  updateBlendFunc();
}

std::string SpriteBatchNode::getDescription() const {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "<SpriteBatchNode | tag = %d>", static_cast<int>(tag_));
  return buffer;
}

// Checks recursively and logs the first failure under the caller's name.
bool SpriteBatchNode::acceptsSprite(const Node* child, const char* caller) const {
  const auto* sprite = dynamic_cast<const Sprite*>(child);
  if (!sprite) {
    logMessage("%s: a sprite batch node takes only sprites", caller);
    return false;
  }
  if (sprite->getTexture() != getTexture()) {
    logMessage("%s: the sprite's texture is not the batch node's", caller);
    return false;
  }
  for (const Node* grandChild : sprite->getChildren()) {
    if (!acceptsSprite(grandChild, caller)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Children

void SpriteBatchNode::growAtlas() {
  // Grows by about a third, rounded up: 29 becomes (116 + 4) / 3 = 40, and 0 becomes 1, so growth
  // never stalls. A failed resize is only logged, so callers must recheck the capacity.
  const int64_t capacity = (textureAtlas_->getCapacity() * 4 + 4) / 3;
  if (!textureAtlas_->resizeCapacity(capacity)) {
    logMessage("SpriteBatchNode: could not grow the atlas to %lld quads", static_cast<long long>(capacity));
  }
}

void SpriteBatchNode::addChild(Node* child, int32_t localZOrder, int32_t tag) {
  if (!canAddChild(child, "SpriteBatchNode::addChild") ||
      !acceptsSprite(child, "SpriteBatchNode::addChild")) {
    return;
  }
  Node::addChild(child, localZOrder, tag);
  attachSprite(static_cast<Sprite*>(child));
}

void SpriteBatchNode::addChild(Node* child, int32_t localZOrder, const std::string& name) {
  if (!canAddChild(child, "SpriteBatchNode::addChild") ||
      !acceptsSprite(child, "SpriteBatchNode::addChild")) {
    return;
  }
  Node::addChild(child, localZOrder, name);
  attachSprite(static_cast<Sprite*>(child));
}

// Appends the sprite and then its subtree, depth first, after the existing quads: with 3 quads
// present the sprite gets index 3 and its first child 4. The reorder flag makes the next visit
// renumber them by z order.
void SpriteBatchNode::attachSprite(Sprite* sprite) {
  reorderChildDirty_ = true;
  sprite->setBatchNode(this);
  sprite->setDirty(true);
  if (textureAtlas_->getTotalQuads() >= textureAtlas_->getCapacity()) growAtlas();
  // Checked again because growAtlas can fail without changing the capacity.
  if (textureAtlas_->getTotalQuads() >= textureAtlas_->getCapacity()) {
    // Without room the sprite cannot be drawn by the batch: it stays out of it rather than corrupt indices.
    sprite->setBatchNode(nullptr);
    return;
  }
  descendants_.push_back(sprite);
  const auto index = static_cast<int64_t>(descendants_.size()) - 1;
  sprite->setAtlasIndex(index);
  textureAtlas_->insertQuad(sprite->getQuad(), index);
  for (Node* child : sprite->getChildren()) {
    if (auto* childSprite = dynamic_cast<Sprite*>(child)) attachSprite(childSprite);
  }
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
  // Only direct children are removed; the detach runs first, while the sprite's children are still
  // reachable through it.
  if (!child || child->getParent() != this) return;
  if (auto* sprite = dynamic_cast<Sprite*>(child)) detachSprite(sprite);
  Node::removeChild(child, cleanup);
}

// Removes the quad and shifts each later sprite down by one: removing index 2 of 5 turns indices 3
// and 4 into 2 and 3. The subtree is then detached the same way.
void SpriteBatchNode::detachSprite(Sprite* sprite) {
  const int64_t index = sprite->getAtlasIndex();
  if (index >= 0 && index < textureAtlas_->getTotalQuads()) textureAtlas_->removeQuadAtIndex(index);
  sprite->setBatchNode(nullptr);
  auto it = std::find(descendants_.begin(), descendants_.end(), sprite);
  if (it != descendants_.end()) {
    for (auto later = it + 1; later != descendants_.end(); ++later) {
      (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
    }
    descendants_.erase(it);
  }
  for (Node* child : sprite->getChildren()) {
    if (auto* childSprite = dynamic_cast<Sprite*>(child)) detachSprite(childSprite);
  }
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
  // Batch pointers are cleared while descendants_ still lists every sprite.
  for (Sprite* sprite : descendants_) sprite->setBatchNode(nullptr);
  Node::removeAllChildrenWithCleanup(cleanup);
  descendants_.clear();
  textureAtlas_->removeAllQuads();
}

void SpriteBatchNode::reorderChild(Node* child, int32_t localZOrder) {
  if (!child || child->getLocalZOrder() == localZOrder) return;
  Node::reorderChild(child, localZOrder);
}

// Does nothing unless a reorder is pending; otherwise sorts the tree, then renumbers every quad
// depth first from 0.
void SpriteBatchNode::sortAllChildren() {
  if (!reorderChildDirty_) return;
  std::sort(children_.begin(), children_.end(), childOrderLess);
  if (!children_.empty()) {
    for (Node* child : children_) child->sortAllChildren();
    int64_t index = 0;
    for (Node* child : children_) {
      if (auto* sprite = dynamic_cast<Sprite*>(child)) renumberSprite(sprite, &index);
    }
  }
  reorderChildDirty_ = false;
}

// Gives the sprite its index in draw order: after its negative-z children's subtrees, before the
// first child with z of zero or more. With children at z -1 and 2, the -1 subtree comes first,
// then the sprite, then the 2 subtree; with only negative children the sprite comes last.
void SpriteBatchNode::renumberSprite(Sprite* sprite, int64_t* index) {
  auto place = [&]() {
    const int64_t old = sprite->getAtlasIndex();
    sprite->setAtlasIndex(*index);
    sprite->setOrderOfArrival(0);
    // The sprite's index is already updated, so swapQuads only has to move the quad and the sprite
    // displaced from the new slot.
    if (old != *index) swapQuads(old, *index);
    ++*index;
  };
  const Vector<Node*>& children = sprite->getChildren();
  if (children.empty()) {
    place();
    return;
  }
  bool placed = false;
  if (children.at(0)->getLocalZOrder() >= 0) {
    place();
    placed = true;
  }
  for (Node* child : children) {
    if (!placed && child->getLocalZOrder() >= 0) {
      place();
      placed = true;
    }
    if (auto* childSprite = dynamic_cast<Sprite*>(child)) renumberSprite(childSprite, index);
  }
  if (!placed) place();
}

void SpriteBatchNode::swapQuads(int64_t oldIndex, int64_t newIndex) {
  const auto count = static_cast<int64_t>(descendants_.size());
  // Indices outside descendants_ leave everything unchanged.
  if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count) return;
  TexturedQuad* quads = textureAtlas_->getQuads();
  std::swap(quads[oldIndex], quads[newIndex]);
  descendants_[static_cast<size_t>(newIndex)]->setAtlasIndex(oldIndex);
  std::swap(descendants_[static_cast<size_t>(oldIndex)], descendants_[static_cast<size_t>(newIndex)]);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // A hidden node, or one this camera does not see, neither sorts nor draws.
  if (!visible_ || !isVisibleByVisitingCamera()) return;
  // Sorting comes before draw so the quads are in their final order when children rewrite them.
  sortAllChildren();
  const uint32_t flags = processParentFlags(parentTransform, parentFlags);
  director_->pushMatrix(MatrixStackType::MODELVIEW, modelViewTransform_);
  draw(renderer, modelViewTransform_, flags);
  director_->popMatrix(MatrixStackType::MODELVIEW);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if (textureAtlas_->getTotalQuads() == 0) return;
  // Each child rewrites its changed quads into the atlas before the command captures it.
  for (Node* child : children_) child->updateTransform();
  batchCommand_.init(globalZOrder_, getGLProgram(), blendFunc_, textureAtlas_, transform, flags);
  renderer->addCommand(&batchCommand_);
}

// ---------------------------------------------------------------------------------------------
// Label entry points

void SpriteBatchNode::insertSpriteQuad(Sprite* sprite, int64_t index) {
  // Grows until the index is below the capacity and a free slot exists; if growing fails, the
  // sprite stays out of the batch.
  if (index < 0) return;
  while (index >= textureAtlas_->getCapacity() ||
         textureAtlas_->getCapacity() == textureAtlas_->getTotalQuads()) {
    const int64_t before = textureAtlas_->getCapacity();
    growAtlas();
    if (textureAtlas_->getCapacity() == before) return;
  }
  sprite->setBatchNode(this);
  sprite->setAtlasIndex(index);
  // The insert position is clamped to the quad count, so an index past the end appends while the
  // sprite keeps the index asked for: with 3 quads, index 7 inserts at 3.
  textureAtlas_->insertQuad(sprite->getQuad(), std::min(index, textureAtlas_->getTotalQuads()));
  sprite->setDirty(true);
  sprite->updateTransform();
}

// Uses z as the atlas index and keeps descendants_ sorted by index. Node::addChild is called
// directly, so no type check runs and no quad is inserted; the reorder flag is cleared so the next
// visit keeps these indices.
void SpriteBatchNode::adoptSprite(Sprite* sprite, int32_t z, int32_t tag) {
  sprite->setAtlasIndex(z);
  auto it = std::find_if(descendants_.begin(), descendants_.end(),
                         [z](const Sprite* s) { return s->getAtlasIndex() >= z; });
  descendants_.insert(it, sprite);
  Node::addChild(sprite, z, tag);
  reorderChildDirty_ = false;
}

}  // namespace mirelo
