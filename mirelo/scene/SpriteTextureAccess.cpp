#include "mirelo/scene/SpriteTextureAccess.h"

#include "mirelo/scene/Director.h"

// The texture classes join the engine on their own schedule; until they do, a texture cannot exist, so
// there is nothing to count and nothing to load.
#if __has_include("mirelo/render/Texture2D.h")
#include "mirelo/render/Texture2D.h"
#define MIRELO_SPRITES_HAVE_TEXTURE2D 1
#endif
#if __has_include("mirelo/render/TextureCache.h")
#include "mirelo/render/TextureCache.h"
#define MIRELO_SPRITES_HAVE_TEXTURE_CACHE 1
#endif

namespace mirelo::spritetex {

void retain(Texture2D* texture) {
#ifdef MIRELO_SPRITES_HAVE_TEXTURE2D
  if (texture) texture->retain();
#else
  (void)texture;
#endif
}

void release(Texture2D* texture) {
#ifdef MIRELO_SPRITES_HAVE_TEXTURE2D
  if (texture) texture->release();
#else
  (void)texture;
#endif
}

Texture2D* addImage(const std::string& path) {
#ifdef MIRELO_SPRITES_HAVE_TEXTURE_CACHE
  TextureCache* cache = Director::getInstance()->getTextureCache();
  return cache ? cache->addImage(path) : nullptr;
#else
  (void)path;
  return nullptr;
#endif
}

Texture2D* cachedTexture(const std::string& key) {
#ifdef MIRELO_SPRITES_HAVE_TEXTURE_CACHE
  TextureCache* cache = Director::getInstance()->getTextureCache();
  return cache ? cache->getTexture(key) : nullptr;
#else
  (void)key;
  return nullptr;
#endif
}

Texture2D* addImageWithKey(Image* image, const std::string& key) {
#ifdef MIRELO_SPRITES_HAVE_TEXTURE_CACHE
  TextureCache* cache = Director::getInstance()->getTextureCache();
  return cache ? cache->addImageWithKey(image, key) : nullptr;
#else
  (void)image;
  (void)key;
  return nullptr;
#endif
}

bool contentSizeInPixels(const Texture2D* texture, float* width, float* height) {
#ifdef MIRELO_SPRITES_HAVE_TEXTURE2D
  if (!texture) return false;
  *width = texture->getContentSizeInPixels().width;
  *height = texture->getContentSizeInPixels().height;
  return true;
#else
  (void)texture;
  (void)width;
  (void)height;
  return false;
#endif
}

}  // namespace mirelo::spritetex
