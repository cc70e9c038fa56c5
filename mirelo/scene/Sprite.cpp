/*
 * Creates, configures and draws a textured quad. Each create function runs one initialiser through
 * makeSprite, and every initialiser ends in initFromTextureRectRotated. Texture, frame and rect
 * setters rebuild the four corners of quad_: texture coordinates from the rect in pixels, colours
 * from the displayed colour and opacity, and vertices either in local space when the sprite draws
 * itself or, under a batch node, in batch space by updateTransform, which writes them into the
 * shared atlas. Transform setters mark the sprite and its sprite children dirty so that the next
 * updateTransform recomputes the quad.
 */
#include "mirelo/scene/Sprite.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "mirelo/platform/Image.h"
#include "mirelo/render/GLProgram.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/render/Texture2D.h"
#include "mirelo/render/TextureAtlas.h"
#include "mirelo/scene/Animation.h"
#include "mirelo/scene/AnimationCache.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/SpriteBatchNode.h"
#include "mirelo/scene/SpriteFrame.h"
#include "mirelo/scene/SpriteFrameCache.h"
#include "mirelo/scene/SpriteTextureAccess.h"

namespace mirelo {

// Cache key of the 2 by 2 white texture that setTexture substitutes for a null texture.
const char* const Sprite::WHITE_TEXTURE_KEY = "/mr_2x2_white_image";

namespace {

// Points-to-pixels factor used by setTextureCoords and getFrame.
float contentScale() {
  return Director::getInstance()->getContentScaleFactor();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

template <typename Init>
Sprite* Sprite::makeSprite(Init init) {
  auto* sprite = new (std::nothrow) Sprite();
  if (!sprite) return nullptr;
  // The sprite is not yet autoreleased here, so a failed initialiser deletes it directly and the
  // caller gets null.
  if (!init(sprite)) {
    delete sprite;
    return nullptr;
  }
  sprite->autorelease();
  return sprite;
}

Sprite* Sprite::create() {
  return makeSprite([](Sprite* s) { return s->init(); });
}

Sprite* Sprite::createFromTexture(Texture2D* texture) {
  return makeSprite([texture](Sprite* s) { return s->initFromTexture(texture); });
}

Sprite* Sprite::createFromTextureRect(Texture2D* texture, const Rect& rect, bool rotated) {
  // Captures by reference; the lambda runs before makeSprite returns, so the arguments are still
  // alive.
  return makeSprite([&](Sprite* s) { return s->initFromTextureRectRotated(texture, rect, rotated); });
}

Sprite* Sprite::createFromFile(const std::string& fileName) {
  return makeSprite([&](Sprite* s) { return s->initFromFile(fileName); });
}

Sprite* Sprite::createFromFrame(SpriteFrame* frame) {
  // A null frame is rejected before any allocation.
  if (!frame) return nullptr;
  return makeSprite([frame](Sprite* s) { return s->initFromFrame(frame); });
}

Sprite* Sprite::createFromFrameName(const std::string& name) {
  // A null from the frame cache makes createFromFrame return null.
  return createFromFrame(SpriteFrameCache::getInstance()->getFrame(name));
}

Sprite::Sprite() = default;

Sprite::~Sprite() {
  safeRelease(frame_);
  safeRelease(texture_);
}

// ---------------------------------------------------------------------------------------------
// Initialisers

bool Sprite::init() {
  // A null texture and a zero rect: setTexture puts the white texture in, giving an empty white
  // sprite of size zero.
  return initFromTextureRect(nullptr, Rect::ZERO);
}

bool Sprite::initFromTexture(Texture2D* texture) {
  if (!texture) return false;
  Rect rect = Rect::ZERO;
  // The rect starts at the origin and covers the texture's whole content size.
  rect.size = texture->getContentSize();
  return initFromTextureRect(texture, rect);
}

bool Sprite::initFromTextureRect(Texture2D* texture, const Rect& rect) {
  return initFromTextureRectRotated(texture, rect, false);
}

bool Sprite::initFromFile(const std::string& fileName) {
  Texture2D* texture = spritetex::addImage(fileName);
  if (!texture) return false;
  return initFromTexture(texture);
}

bool Sprite::initFromFileRect(const std::string& fileName, const Rect& rect) {
  Texture2D* texture = spritetex::addImage(fileName);
  if (!texture) return false;
  return initFromTextureRect(texture, rect);
}

bool Sprite::initFromFrameName(const std::string& name) {
  // A name the cache lacks is a failed initialisation, not a null frame to read from.
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getFrame(name);
  if (!frame) return false;
  return initFromFrame(frame);
}

bool Sprite::initFromFrame(SpriteFrame* frame) {
  if (!frame) return false;
  // setFrame runs even when the rect initialisation failed; it reapplies the frame's offset and
  // original size on top of the plain rect.
  const bool result = initFromTextureRect(frame->getTexture(), frame->getRect());
  setFrame(frame);
  return result;
}

bool Sprite::initFromTextureRectRotated(Texture2D* texture, const Rect& rect, bool rotated) {
  bool result = false;
  // If Node::init fails, the body is skipped, but the sprite is still marked dirty below and false
  // is returned.
  if (Node::init()) {
    batchNode_ = nullptr;
    recursiveDirty_ = false;
    setDirty(false);
    opacityModifyRGB_ = true;
    blendFunc_ = BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    setAnchorPoint(Vec2(0.5f, 0.5f));
    offsetPosition_ = Vec2::ZERO;
    // The quad is cleared first so that nothing from the object's previous state survives in its
    // vertices or texture coordinates.
    std::memset(static_cast<void*>(&quad_), 0, sizeof(quad_));
    const ColorRGBA white(255, 255, 255, 255);
    quad_.bl.colors = white;
    quad_.br.colors = white;
    quad_.tl.colors = white;
    quad_.tr.colors = white;
    setGLProgramState(
        GLProgramState::getForProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    setTexture(texture);
    // Here the untrimmed size equals the rect size, so the offset comes from frameOffset_ alone.
    setTextureRectRotated(rect, rotated, rect.size);
    // Not batched: the atlas index is reset and the quad gets self-rendered vertices.
    setBatchNode(nullptr);
    result = true;
  }
  // Marked dirty whatever the result, so the first updateTransform after batching rebuilds the
  // quad.
  recursiveDirty_ = true;
  setDirty(true);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Textures

void Sprite::setTextureFile(const std::string& fileName) {
  Texture2D* texture = spritetex::addImage(fileName);
  setTexture(texture);
  Rect rect = Rect::ZERO;
  // When loading fails the sprite falls back to the white texture with a zero rect.
  if (texture) rect.size = texture->getContentSize();
  setTextureRect(rect);
}

void Sprite::setTexture(Texture2D* texture) {
  if (!texture) {
    // A null texture becomes the cached white texture, built from an all-white buffer on first
    // need and stored under WHITE_TEXTURE_KEY for later sprites.
    texture = spritetex::cachedTexture(WHITE_TEXTURE_KEY);
    if (!texture) {
      unsigned char white[16];
      std::memset(white, 0xFF, sizeof(white));
      auto* image = new (std::nothrow) Image();
      if (image) {
        if (image->initWithRawData(white, sizeof(white), 2, 2, 8, false)) {
          texture = spritetex::addImageWithKey(image, WHITE_TEXTURE_KEY);
        }
        // The local image reference is released whether or not the texture was made.
        image->release();
      }
    }
  }
  // While batched the sprite draws with the atlas texture, so the request is ignored; the same
  // texture is also a no-op.
  if (batchNode_ || texture == texture_) return;
  // The new texture is retained before the old one is released.
  safeRetain(texture);
  safeRelease(texture_);
  texture_ = texture;
  updateBlendFunc();
}

void Sprite::updateBlendFunc() {
  const bool premultiplied = texture_ && texture_->hasPremultipliedAlpha();
  // The blend function follows the texture's premultiplied alpha, and opacityModifyRGB follows it
  // too, which recolours the quad when the flag changes.
  blendFunc_ = BlendFunc::forAlpha(premultiplied);
  setOpacityModifyRGB(premultiplied);
}

void Sprite::setOpacityModifyRGB(bool modify) {
  // An unchanged flag does not recolour the quad.
  if (opacityModifyRGB_ == modify) return;
  opacityModifyRGB_ = modify;
  updateColor();
}

ColorRGBA Sprite::vertexColor(const ColorRGB& displayedColor, uint8_t displayedOpacity,
                              bool opacityModifyRGB) {
  ColorRGBA color(displayedColor.r, displayedColor.g, displayedColor.b, displayedOpacity);
  if (opacityModifyRGB) {
    // With opacityModifyRGB the colour is premultiplied and truncated: r 200 at opacity 128 gives
    // 128 / 255 × 200 ≈ 100.4, stored as 100.
    const float f = static_cast<float>(displayedOpacity) / 255.0f;
    color.r = static_cast<uint8_t>(f * static_cast<float>(color.r));
    color.g = static_cast<uint8_t>(f * static_cast<float>(color.g));
    color.b = static_cast<uint8_t>(f * static_cast<float>(color.b));
  }
  return color;
}

void Sprite::updateColor() {
  const ColorRGBA color = vertexColor(displayedColor_, displayedOpacity_, opacityModifyRGB_);
  quad_.bl.colors = color;
  quad_.br.colors = color;
  quad_.tl.colors = color;
  quad_.tr.colors = color;
  if (batchNode_) {
    // A batched sprite with an atlas slot writes the new colours straight into the atlas; one
    // without a slot is only marked dirty, so updateTransform writes them later.
    if (atlasIndex_ != -1 && textureAtlas_) {
      textureAtlas_->updateQuad(quad_, atlasIndex_);
    } else {
      setDirty(true);
    }
  }
}

void Sprite::setTextureRect(const Rect& rect) {
  setTextureRectRotated(rect, false, rect.size);
}

void Sprite::setTextureRectRotated(const Rect& rect, bool rotated, const Size& untrimmedSize) {
  rectRotated_ = rotated;
  // Content size is the untrimmed size, while setVertexRect stores the trimmed rect in rect_.
  setContentSize(untrimmedSize);
  setVertexRect(rect);
  setTextureCoords(rect);
  const Size& size = getContentSize();
  // The trimmed rect is centred in the untrimmed size and moved by the frame offset: untrimmed 100
  // by 100, rect 60 by 40 and offset zero give an offset position of (20, 30).
  offsetPosition_.x = frameOffset_.x + (size.width - rect_.size.width) / 2;
  offsetPosition_.y = frameOffset_.y + (size.height - rect_.size.height) / 2;
  if (batchNode_) {
    // Batched vertices are computed in batch space by updateTransform, so only the dirty flag is
    // set.
    setDirty(true);
  } else {
    setSelfRenderedVertices();
  }
}

void Sprite::setSelfRenderedVertices() {
  const float x1 = offsetPosition_.x;
  const float y1 = offsetPosition_.y;
  const float x2 = x1 + rect_.size.width;
  const float y2 = y1 + rect_.size.height;
  quad_.bl.vertices = Vec3(x1, y1, 0);
  quad_.br.vertices = Vec3(x2, y1, 0);
  quad_.tl.vertices = Vec3(x1, y2, 0);
  quad_.tr.vertices = Vec3(x2, y2, 0);
}

void Sprite::setTextureCoords(const Rect& rectInPoints) {
  // The rect is in points and the texture is measured in pixels: at scale 2, x 10 and width 32
  // become 20 and 64.
  const float scale = contentScale();
  const Rect rect(rectInPoints.origin.x * scale, rectInPoints.origin.y * scale,
                  rectInPoints.size.width * scale, rectInPoints.size.height * scale);
  // A batched sprite takes its coordinates against the atlas texture; a batched sprite without an
  // atlas keeps its coordinates.
  Texture2D* texture = batchNode_ ? (textureAtlas_ ? textureAtlas_->getTexture() : nullptr) : texture_;
  if (!texture) return;
  const float W = static_cast<float>(texture->getPixelsWide());
  const float H = static_cast<float>(texture->getPixelsHigh());
  // A texture of zero width or height leaves the coordinates unchanged instead of dividing by
  // zero.
  if (W <= 0 || H <= 0) return;

  if (rectRotated_) {
    // A rotated rect lies in the texture with its height along x and its width along y; the
    // corners are assigned turned by a quarter so that the image appears upright.
    const float left = rect.origin.x / W;
    const float right = (rect.origin.x + rect.size.height) / W;
    const float top = rect.origin.y / H;
    const float bottom = (rect.origin.y + rect.size.width) / H;
    quad_.bl.texCoords = {left, top};
    quad_.br.texCoords = {left, bottom};
    quad_.tl.texCoords = {right, top};
    quad_.tr.texCoords = {right, bottom};
  } else {
    const float left = rect.origin.x / W;
    const float right = (rect.origin.x + rect.size.width) / W;
    const float top = rect.origin.y / H;
    const float bottom = (rect.origin.y + rect.size.height) / H;
    quad_.tl.texCoords = {left, top};
    quad_.bl.texCoords = {left, bottom};
    quad_.tr.texCoords = {right, top};
    quad_.br.texCoords = {right, bottom};
  }
}

// ---------------------------------------------------------------------------------------------
// Frames

void Sprite::setFrameByName(const std::string& name) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getFrame(name);
  if (frame) setFrame(frame);
}

void Sprite::setFrame(SpriteFrame* frame) {
  if (!frame) return;
  // Retaining the new frame before releasing the old keeps it alive, and setting the same frame
  // again skips the reference change.
  if (frame != frame_) {
    frame->retain();
    safeRelease(frame_);
    frame_ = frame;
  }
  frameOffset_ = frame->getOffset();
  Texture2D* texture = frame->getTexture();
  // The frame's texture replaces the sprite's only when it differs, and setTexture itself ignores
  // the change while the sprite is batched.
  if (texture != texture_) setTexture(texture);
  rectRotated_ = frame->isRotated();
  // The frame's original size is the untrimmed size, so trimmed frames keep their full content
  // size.
  setTextureRectRotated(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
  if (!frame) return false;
  Texture2D* texture = frame->getTexture();
  const GLuint frameName = texture ? texture->getName() : 0;
  const GLuint ownName = texture_ ? texture_->getName() : 0;
  // Textures are compared by GL name, a missing texture counting as name 0, together with the rect
  // and the offset.
  return frame->getRect().equals(rect_) && frameName == ownName && frame->getOffset().equals(frameOffset_);
}

SpriteFrame* Sprite::getFrame() const {
  // A new frame is built on each call from the current rect, offset and content size, scaled from
  // points to pixels.
  const float scale = contentScale();
  const Rect rect(rect_.origin.x * scale, rect_.origin.y * scale, rect_.size.width * scale,
                  rect_.size.height * scale);
  const Size& size = getContentSize();
  return SpriteFrame::create(texture_, rect, rectRotated_,
                             Vec2(frameOffset_.x * scale, frameOffset_.y * scale),
                             Size(size.width * scale, size.height * scale));
}

void Sprite::setFrameFromAnimation(const std::string& animationName, int64_t frameIndex) {
  Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
  // An unknown animation or an out-of-range index, negative included, leaves the sprite unchanged.
  if (!animation || frameIndex < 0) return;
  const Vector<AnimationFrame*>& frames = animation->getFrames();
  if (static_cast<uint64_t>(frameIndex) >= frames.size()) return;
  setFrame(frames.at(static_cast<size_t>(frameIndex))->getFrame());
}

// ---------------------------------------------------------------------------------------------
// Description

std::string Sprite::getDescription() const {
  GLuint name = 0;
  if (batchNode_ && textureAtlas_ && textureAtlas_->getTexture()) {
    name = textureAtlas_->getTexture()->getName();
  } else if (texture_) {
    name = texture_->getName();
  }
  char buffer[100];
  std::snprintf(buffer, sizeof(buffer), "<Sprite | Tag = %d, TextureID = %d>", static_cast<int>(tag_),
                static_cast<int>(name));
  return buffer;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  // Culling is recomputed only when the transform changed; otherwise the previous result is
  // reused.
  if ((flags & FLAGS_TRANSFORM_DIRTY) != 0)
    insideBounds_ = renderer->checkVisibility(transform, contentSize_);
  if (!insideBounds_) return;
  // A sprite without a texture submits texture name 0.
  quadCommand_.init(globalZOrder_, texture_ ? texture_->getName() : 0, getGLProgramState(), blendFunc_,
                    &quad_, 1, transform, flags);
  renderer->addCommand(&quadCommand_);
}

void Sprite::updateTransform() {
  if (isDirty()) {
    Sprite* parentSprite = batchedParentSprite();
    // A hidden sprite, or one whose sprite parent was hidden by an ancestor, gets all four corners
    // set to zero, and its flag in turn hides its own sprite children.
    if (!visible_ || (parentSprite && parentSprite->hiddenByAncestor_)) {
      quad_.bl.vertices = Vec3();
      quad_.br.vertices = Vec3();
      quad_.tl.vertices = Vec3();
      quad_.tr.vertices = Vec3();
      hiddenByAncestor_ = true;
    } else {
      hiddenByAncestor_ = false;
      const float* m = nullptr;
      if (!parentSprite) {
        // A direct child of the batch node: its node-to-parent transform already maps to batch
        // space.
        m = getNodeToParentTransform().m;
      } else {
        Mat4& toBatch = nestedBatchTransform();
        // A nested sprite composes its parent's batch-space transform with its own and stores the
        // result for its own children to read.
        toBatch = parentSprite->transformToBatch() * getNodeToParentTransform();
        m = toBatch.m;
      }
      // Only the 2D part of the matrix is used: translation from elements 12 and 13 and the basis
      // from elements 0, 1, 4 and 5; depth comes from positionZ_.
      const float tx = m[12];
      const float ty = m[13];
      const float cr = m[0];
      const float sr = m[1];
      const float cr2 = m[5];
      const float sr2 = -m[4];
      const float x1 = offsetPosition_.x;
      const float y1 = offsetPosition_.y;
      const float x2 = x1 + rect_.size.width;
      const float y2 = y1 + rect_.size.height;
      auto corner = [&](float x, float y) {
        return Vec3(x * cr - y * sr2 + tx, x * sr + y * cr2 + ty, positionZ_);
      };
      quad_.bl.vertices = corner(x1, y1);
      quad_.br.vertices = corner(x2, y1);
      quad_.tr.vertices = corner(x2, y2);
      quad_.tl.vertices = corner(x1, y2);
    }
    // The rebuilt quad replaces this sprite's slot in the shared atlas.
    if (textureAtlas_) textureAtlas_->updateQuad(quad_, atlasIndex_);
    recursiveDirty_ = false;
    setDirty(false);
  }
  // The base update runs whether or not this sprite was dirty.
  Node::updateTransform();
}

// ---------------------------------------------------------------------------------------------
// Batch membership

void Sprite::setBatchNode(SpriteBatchNode* batchNode) {
  batchNode_ = batchNode;
  if (batchNode) {
    // Joining a batch resets any stored nested transform to identity until updateTransform
    // computes it again.
    if (transformToBatch_) *transformToBatch_ = Mat4::IDENTITY;
    textureAtlas_ = batchNode->getTextureAtlas();
  } else {
    // Leaving a batch drops the atlas slot and switches the quad back to self-rendered local
    // vertices.
    atlasIndex_ = -1;
    textureAtlas_ = nullptr;
    recursiveDirty_ = false;
    setDirty(false);
    setSelfRenderedVertices();
  }
}

Sprite* Sprite::batchedParentSprite() const {
  // Under a batch node every child is a sprite: a parent that is not the batch node is one.
  if (!parent_ || parent_ == batchNode_) return nullptr;
  return static_cast<Sprite*>(parent_);
}

const Mat4& Sprite::transformToBatch() const {
  // A direct child of the batch uses its own node-to-parent transform; a nested sprite uses its
  // stored one, or identity before the first is computed.
  if (!batchedParentSprite()) return getNodeToParentTransform();
  return transformToBatch_ ? *transformToBatch_ : Mat4::IDENTITY;
}

Mat4& Sprite::nestedBatchTransform() {
  // Allocated on first use, so only nested batched sprites carry the extra matrix.
  if (!transformToBatch_) transformToBatch_ = std::make_unique<Mat4>();
  return *transformToBatch_;
}

void Sprite::markTransformChanged() {
  // Already marked: the subtree was marked then, so it is not walked again.
  if (recursiveDirty_) return;
  recursiveDirty_ = true;
  setDirty(true);
  if (!children_.empty()) setDirtyRecursively(true);
}

void Sprite::setDirtyRecursively(bool dirty) {
  recursiveDirty_ = dirty;
  setDirty(dirty);
  for (Node* child : children_) {
    // Only Sprite children are followed; a non-sprite child and everything below it are left as
    // they are.
    if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setDirtyRecursively(true);
  }
}

void Sprite::setReorderDirtyRecursively() {
  if (reorderChildDirty_) return;
  reorderChildDirty_ = true;
  // Walks up through sprite ancestors until the batch node or a non-sprite node; each ancestor
  // that is already flagged ends the recursion there.
  for (Node* node = parent_; node && node != batchNode_; node = node->getParent()) {
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (!sprite) break;
    sprite->setReorderDirtyRecursively();
  }
}

void Sprite::setPosition(const Vec2& position) {
  Node::setPosition(position);
  markTransformChanged();
}
void Sprite::setPosition(float x, float y) {
  Node::setPosition(x, y);
  markTransformChanged();
}
void Sprite::setPositionZ(float positionZ) {
  Node::setPositionZ(positionZ);
  markTransformChanged();
}
void Sprite::setScaleX(float scaleX) {
  Node::setScaleX(scaleX);
  markTransformChanged();
}
void Sprite::setScaleY(float scaleY) {
  Node::setScaleY(scaleY);
  markTransformChanged();
}
void Sprite::setScale(float scale) {
  Node::setScale(scale);
  markTransformChanged();
}
void Sprite::setScale(float scaleX, float scaleY) {
  Node::setScale(scaleX, scaleY);
  markTransformChanged();
}
void Sprite::setSkewX(float skewX) {
  Node::setSkewX(skewX);
  markTransformChanged();
}
void Sprite::setSkewY(float skewY) {
  Node::setSkewY(skewY);
  markTransformChanged();
}
void Sprite::setRotation(float rotation) {
  Node::setRotation(rotation);
  markTransformChanged();
}
void Sprite::setRotationSkewX(float rotationX) {
  Node::setRotationSkewX(rotationX);
  markTransformChanged();
}
void Sprite::setRotationSkewY(float rotationY) {
  Node::setRotationSkewY(rotationY);
  markTransformChanged();
}
void Sprite::setAnchorPoint(const Vec2& anchorPoint) {
  Node::setAnchorPoint(anchorPoint);
  markTransformChanged();
}
void Sprite::setVisible(bool visible) {
  Node::setVisible(visible);
  markTransformChanged();
}
void Sprite::setIgnoreAnchorPointForPosition(bool ignore) {
  Node::setIgnoreAnchorPointForPosition(ignore);
}

void Sprite::onEnter() {
  // When offerEnterToScript returns true, the node's own onEnter is skipped.
  if (offerEnterToScript()) return;
  Node::onEnter();
}

// ---------------------------------------------------------------------------------------------
// Children while batched

void Sprite::addChild(Node* child, int32_t localZOrder, int32_t tag) {
  if (batchNode_) {
    // A child refused by either check leaves both the tree and the batch unchanged.
    if (!canAddChild(child, "Sprite::addChild") || !batchNode_->acceptsSprite(child, "Sprite::addChild"))
      return;
    // Attached and marked before the node's addChild, which sets this sprite's reorder flag: tested
    // after it, the flag would always be set and the ancestors would never be told to sort again.
    batchNode_->attachSprite(static_cast<Sprite*>(child));
    if (!reorderChildDirty_) setReorderDirtyRecursively();
    Node::addChild(child, localZOrder, tag);
    return;
  }
  Node::addChild(child, localZOrder, tag);
}

void Sprite::addChild(Node* child, int32_t localZOrder, const std::string& name) {
  if (batchNode_) {
    if (!canAddChild(child, "Sprite::addChild") || !batchNode_->acceptsSprite(child, "Sprite::addChild"))
      return;
    batchNode_->attachSprite(static_cast<Sprite*>(child));  // in this order, as in the tag form
    if (!reorderChildDirty_) setReorderDirtyRecursively();
    Node::addChild(child, localZOrder, name);
    return;
  }
  Node::addChild(child, localZOrder, name);
}

void Sprite::removeChild(Node* child, bool cleanup) {
  // Only a sprite that is actually this sprite's child is detached from the batch.
  if (batchNode_ && child && child->getParent() == this) {
    if (auto* sprite = dynamic_cast<Sprite*>(child)) batchNode_->detachSprite(sprite);
  }
  Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup) {
  if (batchNode_) {
    // Every Sprite child leaves the batch, iterated over a copy of the child list, before the
    // node's operation removes all children.
    Vector<Node*> children(children_);
    for (Node* child : children) {
      if (auto* sprite = dynamic_cast<Sprite*>(child)) batchNode_->detachSprite(sprite);
    }
  }
  Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::reorderChild(Node* child, int32_t localZOrder) {
  if (!child) return;
  // The first reorder while batched flags the sprite ancestors and tells the batch node that its
  // children need sorting.
  if (batchNode_ && !reorderChildDirty_) {
    setReorderDirtyRecursively();
    batchNode_->setChildrenUnsorted(true);
  }
  Node::reorderChild(child, localZOrder);
}

void Sprite::sortAllChildren() {
  // Children are sorted only when the flag is set.
  if (!reorderChildDirty_) return;
  std::sort(children_.begin(), children_.end(), childOrderLess);
  if (batchNode_) {
    // Under a batch node the whole subtree is sorted in this call; each child returns at once
    // unless it was flagged.
    for (Node* child : children_) child->sortAllChildren();
  }
  reorderChildDirty_ = false;
}

}  // namespace mirelo
