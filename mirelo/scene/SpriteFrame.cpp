/*
 * Builds sprite frames and keeps each frame's measures twice, in texture pixels and in points. A
 * frame holds either a retained texture or a texture file name that getTexture loads on demand.
 * Both init functions end in storeMeasures. clone rebuilds a frame through the file-name path and
 * then shares the same texture.
 */
#include "mirelo/scene/SpriteFrame.h"

#include <new>

#include "mirelo/scene/Director.h"
#include "mirelo/scene/SpriteTextureAccess.h"

namespace mirelo {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
  auto* frame = new (std::nothrow) SpriteFrame();
  if (!frame) return nullptr;
  // Neither init function can fail, so null comes only from a failed allocation.
  if (!frame->initFromTexture(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels)) {
    delete frame;
    return nullptr;
  }
  frame->autorelease();
  return frame;
}

SpriteFrame::~SpriteFrame() {
  spritetex::release(texture_);
}

void SpriteFrame::storeMeasures(const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                                const Size& originalSizeInPixels) {
  // Points are pixels divided by the scale factor read now: with a factor of 2, a 64 x 32 pixel
  // rect becomes 32 x 16 points.
  const float scale = Director::getInstance()->getContentScaleFactor();
  rectInPixels_ = rectInPixels;
  rect_ = Rect(rectInPixels.origin.x / scale, rectInPixels.origin.y / scale, rectInPixels.size.width / scale,
               rectInPixels.size.height / scale);
  offsetInPixels_ = offsetInPixels;
  offset_ = Vec2(offsetInPixels.x / scale, offsetInPixels.y / scale);
  originalSizeInPixels_ = originalSizeInPixels;
  originalSize_ = Size(originalSizeInPixels.width / scale, originalSizeInPixels.height / scale);
  rotated_ = rotated;
}

bool SpriteFrame::initFromTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
  setTexture(texture);
  storeMeasures(rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
  return true;
}

bool SpriteFrame::initFromTextureFile(const std::string& fileName, const Rect& rectInPixels, bool rotated,
                                      const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
  setTexture(nullptr);
  textureFileName_ = fileName;
  storeMeasures(rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
  return true;
}

Texture2D* SpriteFrame::getTexture() const {
  if (texture_) return texture_;
  // The cache's texture is returned without being stored or retained, so each call asks the cache
  // again.
  if (!textureFileName_.empty()) return spritetex::addImage(textureFileName_);
  return nullptr;
}

void SpriteFrame::setTexture(Texture2D* texture) {
  // Equal pointers return early; otherwise the new texture is retained before the old one is
  // released.
  if (texture == texture_) return;
  spritetex::retain(texture);
  spritetex::release(texture_);
  texture_ = texture;
}

SpriteFrame* SpriteFrame::clone() const {
  auto* copy = new (std::nothrow) SpriteFrame();
  if (!copy) return nullptr;
  // The point measures are recomputed from the pixels with the scale factor current at clone time,
  // and the texture is then shared, taking one more retain.
  copy->initFromTextureFile(textureFileName_, rectInPixels_, rotated_, offsetInPixels_,
                            originalSizeInPixels_);
  copy->setTexture(texture_);
  copy->autorelease();
  return copy;
}

}  // namespace mirelo
