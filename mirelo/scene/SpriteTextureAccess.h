#pragma once

// The few texture services sprites, frames and sheets need: reference counting of a texture, loads through
// the director's texture cache (which a director may not have yet: then nothing loads) and its pixel size.

#include <string>

namespace mirelo {

class Image;
class Texture2D;

namespace spritetex {

void retain(Texture2D* texture);
void release(Texture2D* texture);
// The director's TextureCache::addImage; null without a cache or when the image cannot be loaded.
Texture2D* addImage(const std::string& path);
// TextureCache::getTexture and TextureCache::addImageWithKey of the director's cache; null without one.
Texture2D* cachedTexture(const std::string& key);
Texture2D* addImageWithKey(Image* image, const std::string& key);
// The texture's image size in pixels; false when there is no texture to ask.
bool contentSizeInPixels(const Texture2D* texture, float* width, float* height);

}  // namespace spritetex
}  // namespace mirelo
