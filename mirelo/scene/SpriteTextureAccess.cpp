/*
 * Forwards texture reference counting and loads to the texture itself and to the director's
 * texture cache. A null texture becomes a no-op, and a missing cache gives a null result, so
 * callers need no checks of their own.
 */
#include "mirelo/scene/SpriteTextureAccess.h"

#include "mirelo/scene/Director.h"

#include "mirelo/render/Texture2D.h"
#include "mirelo/render/TextureCache.h"

namespace mirelo::spritetex {

void retain(Texture2D* texture) {
  if (texture) texture->retain();
}

void release(Texture2D* texture) {
  if (texture) texture->release();
}

Texture2D* addImage(const std::string& path) {
  TextureCache* cache = Director::getInstance()->getTextureCache();
  return cache ? cache->addImage(path) : nullptr;
}

Texture2D* cachedTexture(const std::string& key) {
  TextureCache* cache = Director::getInstance()->getTextureCache();
  return cache ? cache->getTexture(key) : nullptr;
}

Texture2D* addImageWithKey(Image* image, const std::string& key) {
  TextureCache* cache = Director::getInstance()->getTextureCache();
  return cache ? cache->addImageWithKey(image, key) : nullptr;
}

// On false the outputs keep whatever the caller put in them.
bool contentSizeInPixels(const Texture2D* texture, float* width, float* height) {
  if (!texture) return false;
  *width = texture->getContentSizeInPixels().width;
  *height = texture->getContentSizeInPixels().height;
  return true;
}

}  // namespace mirelo::spritetex
