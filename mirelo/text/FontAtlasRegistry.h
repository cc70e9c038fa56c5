#pragma once

#include <string>

#include "mirelo/foundation/Vec2.h"
#include "mirelo/text/Font.h"
#include "mirelo/text/TtfFontConfig.h"

namespace mirelo {

class FontAtlas;
class Texture2D;

// Shares one font atlas among all labels that use the same font at the same size and effect. The
// registry holds no reference of its own: an atlas's reference count is the number of its users, and the
// last one to give it back removes it. Every lookup that returns an atlas gives the caller one reference,
// to be given back with releaseAtlas. Main thread only.
class FontAtlasRegistry {
 public:
  static std::string makeKey(const std::string& name, int size, GlyphSet glyphSet, bool distanceField);

  static FontAtlas* getTtfAtlas(const TtfFontConfig& config);
  // The image offset is not part of the key: the first user's offset holds for all.
  static FontAtlas* getFntAtlas(const std::string& fntPath, const Vec2& imageOffset = Vec2());
  static FontAtlas* getCharMapAtlas(const std::string& plistPath);
  static FontAtlas* getCharMapAtlas(Texture2D* texture, int itemWidth, int itemHeight, int startChar);
  static FontAtlas* getCharMapAtlas(const std::string& imagePath, int itemWidth, int itemHeight,
                                    int startChar);

  // Gives back one reference; the last one removes the atlas from the registry and deletes it. False for
  // null or an atlas the registry does not hold (which is then left alone).
  static bool releaseAtlas(FontAtlas* atlas);

  // The registered atlas under the key, without a reference (tests).
  static FontAtlas* find(const std::string& key);

 private:
  // The atlas under the key with one more reference, or null.
  static FontAtlas* retained(const std::string& key);
  // Registers an atlas (with the caller's reference) under the key; null stays unregistered.
  static FontAtlas* store(const std::string& key, FontAtlas* atlas);
};

}  // namespace mirelo
