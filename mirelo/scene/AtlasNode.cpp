/*
 * Base node that owns a retained texture atlas and draws its first quadsToDraw quads with one quad
 * command. initFromTexture checks the cell size, builds the atlas, chooses the blend function and
 * opacity mode from the texture's premultiplied alpha, counts cells across and down, and sets the
 * shader. Colour and opacity changes go through setColor, so the colour as given survives a change
 * of opacityModifyRGB. Cell counts and pixel sizes depend on ignoreContentScale, so changing that
 * setting recounts the cells and asks the subclass to refill its quads.
 */
#include "mirelo/scene/AtlasNode.h"

#include <algorithm>

#include "mirelo/foundation/Log.h"
#include "mirelo/render/GLProgram.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/render/Texture2D.h"
#include "mirelo/render/TextureAtlas.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Sprite.h"

namespace mirelo {

AtlasNode::AtlasNode() = default;

AtlasNode::~AtlasNode() {
  if (textureAtlas_) textureAtlas_->release();
}

bool AtlasNode::initFromTexture(Texture2D* texture, int32_t itemWidth, int32_t itemHeight,
                                int64_t quadCapacity) {
  if (!texture) {
    logMessage("AtlasNode: no texture");
    return false;
  }
  if (itemWidth < 1 || itemHeight < 1) {
    logMessage("AtlasNode: refused cells of %d x %d", itemWidth, itemHeight);
    return false;
  }
  itemWidth_ = itemWidth;
  itemHeight_ = itemHeight;
  colorUnmodified_ = ColorRGB::WHITE;
  opacityModifyRGB_ = true;

  // The old atlas is replaced only once the new one has initialised; on failure the node keeps its
  // previous atlas.
  auto* atlas = new TextureAtlas();
  if (!atlas->initFromTexture(texture, quadCapacity)) {
    atlas->release();
    return false;
  }
  if (textureAtlas_) textureAtlas_->release();
  textureAtlas_ = atlas;

  // Both steps read the texture through the new atlas, so they come after the assignment.
  updateBlendFunc();
  computeItemCounts();
  quadsToDraw_ = quadCapacity;
  setGLProgramState(GLProgramState::getForProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
  return true;
}

void AtlasNode::updateBlendFunc() {
  Texture2D* texture = getTexture();
  const bool premultiplied = texture && texture->hasPremultipliedAlpha();
  blendFunc_ = BlendFunc::forAlpha(premultiplied);
  setOpacityModifyRGB(premultiplied);
}

void AtlasNode::computeItemCounts() {
  Texture2D* texture = getTexture();
  if (!texture || itemWidth_ < 1 || itemHeight_ < 1) {
    itemsPerRow_ = itemsPerColumn_ = 0;
    return;
  }
  // Pixels when the content scale is ignored, points otherwise, to match the unit of the item
  // sizes.
  const Size size = ignoreContentScale_ ? texture->getContentSizeInPixels() : texture->getContentSize();
  // Partial cells are dropped: a texture 100 high with cells 30 high counts 3 rows.
  itemsPerColumn_ = static_cast<int32_t>(size.height / static_cast<float>(itemHeight_));
  itemsPerRow_ = static_cast<int32_t>(size.width / static_cast<float>(itemWidth_));
}

void AtlasNode::setIgnoreContentScale(bool ignore) {
  ignoreContentScale_ = ignore;
  // The cells are counted in the other unit now; what is shown follows.
  computeItemCounts();
  updateAtlasValues();
}

float AtlasNode::cellWidthInPixels() const {
  return ignoreContentScale_
             ? static_cast<float>(itemWidth_)
             : static_cast<float>(itemWidth_) * Director::getInstance()->getContentScaleFactor();
}

float AtlasNode::cellHeightInPixels() const {
  return ignoreContentScale_
             ? static_cast<float>(itemHeight_)
             : static_cast<float>(itemHeight_) * Director::getInstance()->getContentScaleFactor();
}

ColorRGBA AtlasNode::quadColor() const {
  return Sprite::vertexColor(displayedColor_, displayedOpacity_, opacityModifyRGB_);
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if (!textureAtlas_) return;
  // Never more quads than the atlas holds.
  const int64_t count = std::min(quadsToDraw_, textureAtlas_->getCapacity());
  if (count <= 0) return;
  Texture2D* texture = textureAtlas_->getTexture();
  // Texture name 0 is used when the atlas has no texture.
  quadCommand_.init(globalZOrder_, texture ? texture->getName() : 0, getGLProgramState(), blendFunc_,
                    textureAtlas_->getQuads(), count, transform, flags);
  renderer->addCommand(&quadCommand_);
}

// The colour is kept as given: the opacity is folded into the vertex colours (quadColor), from the displayed
// values, so that it is applied once and follows the parents' opacity too.
void AtlasNode::setColor(const ColorRGB& color) {
  colorUnmodified_ = color;
  Node::setColor(color);
}

const ColorRGB& AtlasNode::getColor() const {
  return opacityModifyRGB_ ? colorUnmodified_ : Node::getColor();
}

void AtlasNode::setOpacity(uint8_t opacity) {
  Node::setOpacity(opacity);
  // The colour is set again so the new opacity reaches the vertex colours.
  if (opacityModifyRGB_) setColor(colorUnmodified_);
}

void AtlasNode::setOpacityModifyRGB(bool modify) {
  // The colour is read before the flag changes, because getColor's source depends on the flag; it
  // is then set again under the new mode.
  const ColorRGB kept = getColor();
  opacityModifyRGB_ = modify;
  setColor(kept);
}

Texture2D* AtlasNode::getTexture() const {
  return textureAtlas_ ? textureAtlas_->getTexture() : nullptr;
}

void AtlasNode::setTexture(Texture2D* texture) {
  if (!textureAtlas_) return;
  textureAtlas_->setTexture(texture);
  // The new texture may differ in premultiplied alpha, so the blend function and opacity mode are
  // chosen again.
  updateBlendFunc();
}

}  // namespace mirelo
