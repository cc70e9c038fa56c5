/*
 * Draws one image either whole or cut into up to nine slices by cap insets, with the middle row
 * and column stretched to the content size. An initialiser hands a sprite to updateWithSprite,
 * which records the rectangle, trim offset, rotation and untrimmed size and, when nine-slicing is
 * on, has createSlices cut texture rectangles into retained slice sprites. Size and anchor changes
 * only mark positions dirty; visit lays the slices or the whole image out lazily, then draws them
 * between the node's negative and other children. The slices are not Node children, so lifecycle,
 * colour, opacity, camera and shader calls are forwarded to them by hand.
 */
#include "mirelo/ui/Scale9Sprite.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "mirelo/render/BuiltinShaders.h"
#include "mirelo/render/GLProgram.h"
#include "mirelo/render/GLProgramCache.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/Texture2D.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Sprite.h"
#include "mirelo/scene/SpriteBatchNode.h"
#include "mirelo/scene/SpriteFrame.h"
#include "mirelo/scene/SpriteFrameCache.h"

namespace mirelo::ui {

namespace {

// Luminance of the texture, the vertex colour left out so that the node's tint does not colour the grey.
const char* const kGrayFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main()
{
    vec4 c = texture2D(MR_Texture0, v_texCoord);
    gl_FragColor.xyz = vec3(0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b);
    gl_FragColor.w = c.w;
}
)";

constexpr BlendFunc kAlphaBlend{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
constexpr BlendFunc kPremultipliedBlend{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

}  // namespace

// The program cache key under which the grey shader is stored and found again.
const char* const Scale9Sprite::kGrayProgramName = "ShaderUIGrayScale";

// init always succeeds, so create returns null only when allocation fails.
Scale9Sprite* Scale9Sprite::create() {
  auto* sprite = new (std::nothrow) Scale9Sprite();
  if (sprite && sprite->init()) {
    sprite->autorelease();
    return sprite;
  }
  delete sprite;
  return nullptr;
}

Scale9Sprite::Scale9Sprite() {
  setAnchorPoint(Vec2(0.5f, 0.5f));
}

// Releases the retained slices and the retained image sprite.
Scale9Sprite::~Scale9Sprite() {
  cleanupSlices();
  safeRelease(imageSprite_);
  imageSprite_ = nullptr;
}

// With no sprite, nothing is taken, and the node starts empty.
bool Scale9Sprite::init() {
  return initWithSprite(nullptr, Rect::ZERO, Rect::ZERO);
}

template <typename Fn>
void Scale9Sprite::forEachSlice(Fn fn) const {
  for (Node* slice : slices_) fn(slice);
}

// ---------------------------------------------------------------------------------------------
// Initialisers

bool Scale9Sprite::initWithFileAndInsets(const std::string& file, const Rect& rect, const Rect& capInsets) {
  return initWithSprite(Sprite::createFromFile(file), rect, capInsets);
}

bool Scale9Sprite::initWithFileRect(const std::string& file, const Rect& rect) {
  // A zero rectangle stands for the whole texture, and zero insets for the default thirds.
  return initWithFileAndInsets(file, rect, Rect::ZERO);
}

bool Scale9Sprite::initWithInsetsAndFile(const Rect& capInsets, const std::string& file) {
  return initWithFileAndInsets(file, Rect::ZERO, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file) {
  return initWithFileRect(file, Rect::ZERO);
}

bool Scale9Sprite::initWithFrameAndInsets(SpriteFrame* frame, const Rect& capInsets) {
  if (frame == nullptr) return false;
  // The frame's geometry is passed in so that a trimmed or rotated frame is sliced in its
  // untrimmed box.
  return initWithSpriteFull(Sprite::createFromFrame(frame), frame->getRect(), frame->isRotated(),
                            frame->getOffset(), frame->getOriginalSize(), capInsets);
}

bool Scale9Sprite::initWithFrame(SpriteFrame* frame) {
  return initWithFrameAndInsets(frame, Rect::ZERO);
}

bool Scale9Sprite::initWithFrameNameAndInsets(const std::string& name, const Rect& capInsets) {
  // A name missing from the frame cache fails without touching the node.
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getFrame(name);
  if (frame == nullptr) return false;
  return initWithFrameAndInsets(frame, capInsets);
}

bool Scale9Sprite::initWithFrameName(const std::string& name) {
  return initWithFrameNameAndInsets(name, Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteRotated(Sprite* sprite, const Rect& rect, bool rotated,
                                         const Rect& capInsets) {
  // Without trimming, the offset is zero and the untrimmed size is the rectangle's size.
  return initWithSpriteFull(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::initWithSprite(Sprite* sprite, const Rect& rect, const Rect& capInsets) {
  return initWithSpriteRotated(sprite, rect, false, capInsets);
}

bool Scale9Sprite::initWithSpriteFull(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                      const Size& untrimmedSize, const Rect& capInsets) {
  if (sprite) updateWithSprite(sprite, rect, rotated, offset, untrimmedSize, capInsets);
  return true;
}

bool Scale9Sprite::initWithBatchNodeRotated(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                            const Rect& capInsets) {
  if (batchNode == nullptr) return false;
  // The sprite covers the batch node's whole texture; rect picks the image within it.
  return initWithSpriteRotated(Sprite::createFromTexture(batchNode->getTexture()), rect, rotated, capInsets);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets) {
  return initWithBatchNodeRotated(batchNode, rect, false, capInsets);
}

// ---------------------------------------------------------------------------------------------
// Taking an image

bool Scale9Sprite::updateWithSpriteRect(Sprite* sprite, const Rect& rect, bool rotated,
                                        const Rect& capInsets) {
  return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  if (frame == nullptr) return;
  // The frame's own rectangle, rotation, offset and original size decide the cutting, whatever the
  // new sprite covers.
  updateWithSprite(Sprite::createFromTexture(frame->getTexture()), frame->getRect(), frame->isRotated(),
                   frame->getOffset(), frame->getOriginalSize(), capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                    const Size& untrimmedSize, const Rect& capInsets) {
  // Read before anything changes, so a reload can put the node's look back at the end.
  const uint8_t opacity = getOpacity();
  const ColorRGB color = getColor();

  // Old slices go first, so every return below leaves the node without stale slices.
  cleanupSlices();

  if (sprite) {
    chooseBlendFunc(sprite->getTexture());
    SpriteFrame* frame = sprite->getFrame();
    if (frame == nullptr) return false;
    // An image sprite already held is kept and given the new frame. Only the first sprite is
    // retained.
    if (imageSprite_) {
      imageSprite_->setFrame(frame);
    } else {
      imageSprite_ = sprite;
      imageSprite_->retain();
    }
  } else {
    // Without a new sprite, the current image, if any, is re-cut with straight alpha blending.
    blendFunc_ = kAlphaBlend;
  }
  if (imageSprite_ == nullptr || imageSprite_->getFrame() == nullptr) return false;

  Rect r = rect;
  Size s = untrimmedSize;
  // givenCapInsets_ keeps the caller's insets, zero included, for later re-cuts. capInsets_ may be
  // replaced by the default thirds in createSlices.
  givenCapInsets_ = capInsets;
  capInsets_ = capInsets;
  // A zero rectangle means the whole texture: a 64x32 texture gives (0, 0, 64, 32).
  if (r.equals(Rect::ZERO)) {
    Texture2D* texture = imageSprite_->getTexture();
    const Size textureSize = texture ? texture->getContentSize() : Size::ZERO;
    r = Rect(0, 0, textureSize.width, textureSize.height);
  }
  if (s.equals(Size::ZERO)) s = r.size;

  spriteRect_ = r;
  offset_ = offset;
  rotated_ = rotated;
  untrimmedSize_ = s;
  stretchedSize_ = s;

  if (nineSliceEnabled_) createSlices();
  spreadBlendFunc();
  // The content size becomes the untrimmed size, which also marks positions dirty.
  setContentSize(s);

  // Reloading an image keeps the look the node was given.
  if (initialisedOnce_) {
    setOpacity(opacity);
    setColor(color);
  }
  initialisedOnce_ = true;
  return true;
}

void Scale9Sprite::cleanupSlices() {
  for (Sprite*& slice : slicePlaces_) {
    if (slice == nullptr) continue;
    // A running slice was entered through forwarding, so it is exited before it is released.
    if (slice->isRunning()) slice->onExit();
    slice->release();
    slice = nullptr;
  }
  slices_.clear();
}

void Scale9Sprite::chooseBlendFunc(Texture2D* texture) {
  // A premultiplied texture already carries alpha in its colour, so the source factor is ONE.
  blendFunc_ = (texture && texture->hasPremultipliedAlpha()) ? kPremultipliedBlend : kAlphaBlend;
}

void Scale9Sprite::spreadBlendFunc() {
  if (imageSprite_) imageSprite_->setBlendFunc(blendFunc_);
  for (Sprite* slice : slicePlaces_) {
    if (slice) slice->setBlendFunc(blendFunc_);
  }
}

void Scale9Sprite::setBlendFunc(const BlendFunc& blendFunc) {
  blendFunc_ = blendFunc;
  spreadBlendFunc();
}

// ---------------------------------------------------------------------------------------------
// Slicing

void Scale9Sprite::createSlices() {
  // The untrimmed box, x to the right and y downwards from its top edge, as the texture is laid out.
  const float boxW = untrimmedSize_.width;
  const float boxH = untrimmedSize_.height;
  const Rect& r = spriteRect_;

  // Where the visible (trimmed) rectangle lies in the box. The frame offset is the visible part's centre
  // relative to the box's centre with y pointing up, so it is subtracted on the downward axis.
  const float visibleX = std::ceil(offset_.x + (boxW - r.size.width) * 0.5f);
  // With a 100x80 box, a 60x40 rectangle and offset (5, -3): visibleX = ceil(5 + 20) = 25 and
  // visibleY = ceil(20 + 3) = 23.
  const float visibleY = std::ceil((boxH - r.size.height) * 0.5f - offset_.y);

  // Zero insets cut the box into even thirds: a 90x60 box gets insets (30, 20, 30, 20).
  if (capInsets_.equals(Rect::ZERO)) capInsets_ = Rect(boxW / 3, boxH / 3, boxW / 3, boxH / 3);
  const Rect& e = capInsets_;

  // The box's place in the texture. A rotated frame is stored turned a quarter clockwise: the box's
  // bottom edge lies at its left, so the margin below the visible part comes off x.
  Rect box(r.origin.x - visibleX, r.origin.y - visibleY, boxW, boxH);
  if (rotated_) {
    const float marginBelow = boxH - r.size.height - visibleY;
    box = Rect(r.origin.x - marginBelow, r.origin.y - visibleX, boxW, boxH);
  }
  const Rect visible(visibleX, visibleY, r.size.width, r.size.height);

  // With that 90x60 box, rightW = 90 - 60 = 30 and bottomH = 60 - 40 = 20. The corners are 30x20,
  // and the centre is the cell at (30, 20).
  const float rightW = boxW - (e.origin.x + e.size.width);
  const float bottomH = boxH - (e.origin.y + e.size.height);
  const float midX = e.origin.x;
  const float rightX = e.origin.x + e.size.width;
  const float midY = e.origin.y;
  const float bottomY = e.origin.y + e.size.height;
  std::array<Rect, 9> cells{};
  cells[kTopLeft] = Rect(0, 0, e.origin.x, e.origin.y);
  cells[kTop] = Rect(midX, 0, e.size.width, e.origin.y);
  cells[kTopRight] = Rect(rightX, 0, rightW, e.origin.y);
  cells[kLeft] = Rect(0, midY, e.origin.x, e.size.height);
  cells[kCentre] = Rect(midX, midY, e.size.width, e.size.height);
  cells[kRight] = Rect(rightX, midY, rightW, e.size.height);
  cells[kBottomLeft] = Rect(0, bottomY, e.origin.x, bottomH);
  cells[kBottom] = Rect(midX, bottomY, e.size.width, bottomH);
  cells[kBottomRight] = Rect(rightX, bottomY, rightW, bottomH);

  // The layout works with the cells as they are before trimming.
  topLeftSize_ = cells[kTopLeft].size;
  centreSize_ = cells[kCentre].size;
  bottomRightSize_ = cells[kBottomRight].size;
  // The unclipped centre is kept to measure how far clipping moves the centre's middle.
  const Rect fullCentre = cells[kCentre];

  // Each cell is replaced by overlapRect of it and the visible rectangle, unless the insets reach
  // past both the box's right edge and its bottom edge.
  if (!(e.origin.x + e.size.width > boxW && e.origin.y + e.size.height > boxH)) {
    for (Rect& cell : cells) cell = overlapRect(cell, visible);
  }

  const Rect& centre = cells[kCentre];
  // This is the clipped centre's middle minus the full centre's middle, with y flipped to point
  // up. If a full centre (30, 20, 30, 20) is clipped to (30, 20, 20, 20), its middle moves from
  // (45, 30) to (40, 30), giving (-5, 0).
  centreOffset_ =
      Vec2((centre.origin.x + centre.size.width / 2) - (fullCentre.origin.x + fullCentre.size.width / 2),
           (fullCentre.origin.y + fullCentre.size.height / 2) - (centre.origin.y + centre.size.height / 2));

  for (Rect& cell : cells) {
    if (rotated_) {
      // (x, y) in the box lands on (box.x + box.height - y, box.y + x) in the texture.
      cell.origin = Vec2(box.origin.x + box.size.height - cell.origin.y - cell.size.height,
                         box.origin.y + cell.origin.x);
    } else {
      cell.origin = Vec2(cell.origin.x + box.origin.x, cell.origin.y + box.origin.y);
    }
  }

  Texture2D* texture = imageSprite_->getTexture();
  // The centre is made first. Slices with equal z order keep this order through the stable sort,
  // so the centre is visited before the edges and corners.
  for (Slice which :
       {kCentre, kTop, kBottom, kLeft, kRight, kTopLeft, kTopRight, kBottomLeft, kBottomRight}) {
    const Rect& cell = cells[which];
    // An empty cell gets no sprite, and its place stays null; layoutSlices skips it.
    if (!(cell.size.width > 0 && cell.size.height > 0)) continue;
    Sprite* slice = Sprite::createFromTextureRect(texture, cell, rotated_);
    if (slice == nullptr) continue;
    slice->retain();
    slicePlaces_[which] = slice;
    slices_.pushBack(slice);
    // New slices must be sorted by z order before the next visit.
    slicesUnsorted_ = true;
  }
}

// Places the slices in node space from the bottom left. Each corner is anchored at its inner
// corner, and the edges and centre are scaled to fill the rest. With content 200x100, 30x20
// corners and a 30x20 centre: sw = 140, sh = 60, sx ≈ 4.67 and sy = 3.
void Scale9Sprite::layoutSlices() {
  const float leftW = topLeftSize_.width;
  const float topH = topLeftSize_.height;
  const float rightW = bottomRightSize_.width;
  const float bottomH = bottomRightSize_.height;
  // The middle's extent comes from the content size directly, so a centre cell without width or height
  // still puts the far corners at the content's edges (its scale is then 0: there is nothing to stretch).
  const float sw = contentSize_.width - leftW - rightW;
  const float sh = contentSize_.height - topH - bottomH;
  const float sx = centreSize_.width > 0 ? sw / centreSize_.width : 0.0f;
  const float sy = centreSize_.height > 0 ? sh / centreSize_.height : 0.0f;
  // The centre offset is scaled with the stretch, so a clipped centre stays where it would sit in
  // the stretched box.
  const Vec2 o(sx * centreOffset_.x, sy * centreOffset_.y);

  auto place = [this](Slice which, const Vec2& anchor, const Vec2& position) -> Sprite* {
    Sprite* slice = slicePlaces_[which];
    if (slice) {
      slice->setAnchorPoint(anchor);
      slice->setPosition(position);
    }
    return slice;
  };
  // The anchor (1, 1) puts this slice's top-right corner on the inner rectangle's bottom-left
  // corner.
  place(kBottomLeft, Vec2(1, 1), Vec2(leftW, bottomH));
  place(kBottomRight, Vec2(0, 1), Vec2(leftW + sw, bottomH));
  place(kTopLeft, Vec2(1, 0), Vec2(leftW, bottomH + sh));
  place(kTopRight, Vec2(0, 0), Vec2(leftW + sw, bottomH + sh));
  if (Sprite* s = place(kLeft, Vec2(1, 0.5f), Vec2(leftW, bottomH + sh * 0.5f + o.y))) s->setScaleY(sy);
  if (Sprite* s = place(kRight, Vec2(0, 0.5f), Vec2(leftW + sw, bottomH + sh * 0.5f + o.y))) s->setScaleY(sy);
  if (Sprite* s = place(kTop, Vec2(0.5f, 0), Vec2(leftW + sw * 0.5f + o.x, bottomH + sh))) s->setScaleX(sx);
  if (Sprite* s = place(kBottom, Vec2(0.5f, 1), Vec2(leftW + sw * 0.5f + o.x, bottomH))) s->setScaleX(sx);
  if (Sprite* s =
          place(kCentre, Vec2(0.5f, 0.5f), Vec2(leftW + sw * 0.5f + o.x, bottomH + sh * 0.5f + o.y))) {
    s->setScaleX(sx);
    s->setScaleY(sy);
  }
}

// The image's anchor point is set at the same fraction of the content: with content 100x50 and
// anchor 0.5, it goes to (50, 25).
void Scale9Sprite::placeWholeImage() {
  if (imageSprite_ == nullptr) return;
  const Vec2& anchor = imageSprite_->getAnchorPoint();
  imageSprite_->setPosition(Vec2(contentSize_.width * anchor.x, contentSize_.height * anchor.y));
}

// Layout and sorting happen only once per change, just before drawing.
void Scale9Sprite::prepareForVisit() {
  if (positionsDirty_) {
    layoutSlices();
    placeWholeImage();
    positionsDirty_ = false;
  }
  if (slicesUnsorted_) {
    std::stable_sort(slices_.begin(), slices_.end(), childOrderLess);
    slicesUnsorted_ = false;
  }
}

// Drawing order: children with negative z, then slices or the image with negative z, then the
// node's own draw, then the remaining slices or image, then the remaining children.
void Scale9Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!visible_) return;
  const uint32_t flags = processParentFlags(parentTransform, parentFlags);

  // The node's transform stays on the director's matrix stack until it is popped at the end.
  director_->pushMatrix(MatrixStackType::MODELVIEW, modelViewTransform_);

  sortAllChildren();
  prepareForVisit();

  std::size_t i = 0;
  for (; i < children_.size() && children_.at(i)->getLocalZOrder() < 0; ++i)
    children_.at(i)->visit(renderer, modelViewTransform_, flags);

  std::size_t j = 0;
  if (nineSliceEnabled_) {
    for (; j < slices_.size() && slices_.at(j)->getLocalZOrder() < 0; ++j)
      slices_.at(j)->visit(renderer, modelViewTransform_, flags);
  } else if (imageSprite_ && imageSprite_->getLocalZOrder() < 0) {
    imageSprite_->visit(renderer, modelViewTransform_, flags);
  }

  // The node's own draw is skipped when the visiting camera does not see it; slices and children
  // are still visited.
  if (isVisibleByVisitingCamera()) draw(renderer, modelViewTransform_, flags);

  if (nineSliceEnabled_) {
    for (; j < slices_.size(); ++j) slices_.at(j)->visit(renderer, modelViewTransform_, flags);
  } else if (imageSprite_ && imageSprite_->getLocalZOrder() >= 0) {
    imageSprite_->visit(renderer, modelViewTransform_, flags);
  }

  for (; i < children_.size(); ++i) children_.at(i)->visit(renderer, modelViewTransform_, flags);

  director_->popMatrix(MatrixStackType::MODELVIEW);
}

// ---------------------------------------------------------------------------------------------
// Switches

void Scale9Sprite::setNineSliceEnabled(bool enabled) {
  // Toggling releases the slices. Enabling then cuts new ones from the original insets, so default
  // thirds are recomputed; disabling leaves only the whole image.
  if (enabled == nineSliceEnabled_) return;
  nineSliceEnabled_ = enabled;
  cleanupSlices();
  markTransformDirty();
  if (enabled && imageSprite_) {
    updateWithSprite(imageSprite_, spriteRect_, rotated_, offset_, untrimmedSize_, givenCapInsets_);
  }
  positionsDirty_ = true;
}

void Scale9Sprite::resetCapInsets(const Rect& capInsets) {
  // updateWithSprite resets the content size to the untrimmed size, so the current size is saved
  // and restored.
  const Size size = contentSize_;
  updateWithSprite(imageSprite_, spriteRect_, rotated_, offset_, untrimmedSize_, capInsets);
  setContentSize(size);
}

// The size is stored only after setContentSize has run.
void Scale9Sprite::setStretchedSize(const Size& size) {
  setContentSize(size);
  stretchedSize_ = size;
}

// 0 selects the normal textured shader and 1 the grey one; any other value changes nothing.
void Scale9Sprite::setShadeState(int32_t state) {
  GLProgramState* programState = nullptr;
  if (state == 0) {
    programState = GLProgramState::getForProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
  } else if (state == 1) {
    // Built once and kept by the program cache: every grey look shares it.
    GLProgramCache* cache = GLProgramCache::getInstance();
    // A program missing from the cache is built from the built-in vertex shader and the grey
    // fragment shader, then added under kGrayProgramName.
    GLProgram* program = cache ? cache->getProgram(kGrayProgramName) : nullptr;
    if (program == nullptr) {
      program = GLProgram::createFromSources(shaders::kPositionTextureColorNoMVPVert, kGrayFragment);
      if (cache) cache->addProgram(program, kGrayProgramName);
    }
    programState = program ? GLProgramState::getForProgram(program) : nullptr;
  } else {
    return;
  }
  if (programState == nullptr) return;
  if (imageSprite_) imageSprite_->setGLProgramState(programState);
  if (nineSliceEnabled_)
    forEachSlice([programState](Node* slice) { slice->setGLProgramState(programState); });
}

// ---------------------------------------------------------------------------------------------
// Node

void Scale9Sprite::setAnchorPoint(const Vec2& anchorPoint) {
  // The anchor is forwarded only when drawing the whole image; slices get fixed anchors from
  // layoutSlices.
  Node::setAnchorPoint(anchorPoint);
  if (!nineSliceEnabled_ && imageSprite_) {
    imageSprite_->setAnchorPoint(anchorPoint);
    positionsDirty_ = true;
  }
}

void Scale9Sprite::setContentSize(const Size& size) {
  Node::setContentSize(size);
  positionsDirty_ = true;
}

void Scale9Sprite::setCameraMask(uint16_t mask, bool applyChildren) {
  Node::setCameraMask(mask, applyChildren);
  if (imageSprite_) imageSprite_->setCameraMask(mask, applyChildren);
  // Slices always pass the mask on to their own children.
  forEachSlice([mask](Node* slice) { slice->setCameraMask(mask, true); });
}

void Scale9Sprite::onEnter() {
  Node::onEnter();
  // Slices are not children, so they are entered only through this forwarding.
  forEachSlice([](Node* slice) { slice->onEnter(); });
}

void Scale9Sprite::onEnterTransitionFinished() {
  Node::onEnterTransitionFinished();
  forEachSlice([](Node* slice) { slice->onEnterTransitionFinished(); });
}

void Scale9Sprite::onExit() {
  Node::onExit();
  forEachSlice([](Node* slice) { slice->onExit(); });
}

void Scale9Sprite::onExitTransitionStart() {
  Node::onExitTransitionStart();
  forEachSlice([](Node* slice) { slice->onExitTransitionStart(); });
}

void Scale9Sprite::cleanup() {
  Node::cleanup();
  forEachSlice([](Node* slice) { slice->cleanup(); });
}

// The node's own colour and opacity rules, then the image sprite and the slices, which are drawn as this
// sprite and so always follow it, cascade or not.
void Scale9Sprite::updateDisplayedColor(const ColorRGB& parentColor) {
  Node::updateDisplayedColor(parentColor);
  // displayedColor_ already holds the node's result at this point, so the image and slices match
  // the node.
  if (imageSprite_) imageSprite_->updateDisplayedColor(displayedColor_);
  const ColorRGB color = displayedColor_;
  forEachSlice([&color](Node* slice) { slice->updateDisplayedColor(color); });
}

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
  Node::updateDisplayedOpacity(parentOpacity);
  if (imageSprite_) imageSprite_->updateDisplayedOpacity(displayedOpacity_);
  const uint8_t opacity = displayedOpacity_;
  forEachSlice([opacity](Node* slice) { slice->updateDisplayedOpacity(opacity); });
}

void Scale9Sprite::disableCascadeColor() {
  Node::disableCascadeColor();
  // Back to white, so a tint that cascaded earlier no longer lingers on the image or slices.
  forEachSlice([](Node* slice) { slice->updateDisplayedColor(ColorRGB::WHITE); });
  if (imageSprite_) imageSprite_->updateDisplayedColor(ColorRGB::WHITE);
}

void Scale9Sprite::disableCascadeOpacity() {
  Node::disableCascadeOpacity();
  // Slices go back to full opacity, 255.
  forEachSlice([](Node* slice) { slice->updateDisplayedOpacity(255); });
}

}  // namespace mirelo::ui
