/*
 * Keeps one atlas per font key in a process-wide map and hands it out with an extra reference, so
 * labels that use the same font file, size, glyph set and effect share one atlas. Each getter
 * builds a key and returns the registered atlas, retained, when there is one. Otherwise it creates
 * the font, asks it for its atlas and stores that atlas with the caller's reference. releaseAtlas
 * finds the atlas by pointer and drops the map entry when the caller holds the last reference,
 * then releases it. The one map is all the state, and nothing here locks it.
 */
#include "mirelo/text/FontAtlasRegistry.h"

#include <unordered_map>

#include "mirelo/render/Texture2D.h"
#include "mirelo/scene/Director.h"
#include "mirelo/text/FontAtlas.h"
#include "mirelo/text/FontCharMap.h"
#include "mirelo/text/FontFNT.h"
#include "mirelo/text/FontFreeType.h"

namespace mirelo {

namespace {

std::unordered_map<std::string, FontAtlas*>& atlases() {
  // Never destroyed: labels alive at exit still give their atlases back.
  static auto* map = [] {
    auto* m = new std::unordered_map<std::string, FontAtlas*>();
    m->max_load_factor(1.0f);
    return m;
  }();
  return *map;
}

// The tag keeps keys of different glyph sets apart; every set other than the three named ones
// shares the custom tag.
const char* glyphSetTag(GlyphSet glyphSet) {
  switch (glyphSet) {
    case GlyphSet::DYNAMIC:
      return "_DYNAMIC_";
    case GlyphSet::NEHE:
      return "_NEHE_";
    case GlyphSet::ASCII:
      return "_ASCII_";
    default:
      return "_CUSTOM_";
  }
}

}  // namespace

// Name, tag, an optional "df" and the size are joined with no further separator: "a.ttf", 24,
// DYNAMIC and no distance field give "a.ttf_DYNAMIC_24".
std::string FontAtlasRegistry::makeKey(const std::string& name, int size, GlyphSet glyphSet,
                                       bool distanceField) {
  std::string key = name;
  key += glyphSetTag(glyphSet);
  if (distanceField) key += "df";
  key += std::to_string(size);
  return key;
}

FontAtlas* FontAtlasRegistry::find(const std::string& key) {
  auto it = atlases().find(key);
  return it == atlases().end() ? nullptr : it->second;
}

FontAtlas* FontAtlasRegistry::retained(const std::string& key) {
  FontAtlas* atlas = find(key);
  if (atlas) atlas->retain();
  return atlas;
}

FontAtlas* FontAtlasRegistry::store(const std::string& key, FontAtlas* atlas) {
  if (atlas) atlases()[key] = atlas;
  return atlas;
}

FontAtlas* FontAtlasRegistry::getTtfAtlas(const TtfFontConfig& config) {
  // This is the same rule as the font's constructor (an outline turns the distance field off), so
  // the key and the font agree.
  const bool distanceField = config.distanceFieldEnabled && config.outlineSize <= 0;
  int size = config.fontSize;
  // Distance-field glyphs are rendered at one fixed size divided by the content scale, whatever
  // size was asked for; at scale 2 that is half the constant, truncated.
  if (distanceField) {
    size = static_cast<int>(static_cast<float>(FontFreeType::kDistanceFieldFontSize) /
                            Director::getInstance()->getContentScaleFactor());
  }
  // The outline size ends the key, so "a.ttf_DYNAMIC_24_outline_0" and
  // "a.ttf_DYNAMIC_24_outline_2" are different atlases.
  const std::string key = makeKey(config.fontFilePath, size, GlyphSet::DYNAMIC, distanceField) + "_outline_" +
                          std::to_string(config.outlineSize);
  if (FontAtlas* atlas = retained(key)) return atlas;
  FontFreeType* font = FontFreeType::create(config.fontFilePath, size, config.glyphs, config.customGlyphs,
                                            distanceField, config.outlineSize);
  if (!font) return nullptr;
  // store leaves a null atlas unregistered, so a font that yields no atlas just passes null
  // through.
  return store(key, font->createFontAtlas());
}

bool FontAtlasRegistry::releaseAtlas(FontAtlas* atlas) {
  if (!atlas) return false;
  auto& map = atlases();
  // The search is linear and by pointer, because the key is not known here.
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (it->second != atlas) continue;
    // The entry is erased before the release that may delete the atlas, so the map never points at
    // a freed atlas; with other users left, only the count drops.
    if (atlas->getReferenceCount() == 1) map.erase(it);
    atlas->release();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Bitmap fonts and char maps

FontAtlas* FontAtlasRegistry::getFntAtlas(const std::string& fntPath, const Vec2& imageOffset) {
  // Size 0 with the custom tag: a bitmap font's key is its path followed by "_CUSTOM_0".
  const std::string key = makeKey(fntPath, 0, GlyphSet::CUSTOM, false);
  if (FontAtlas* atlas = retained(key)) return atlas;
  FontFNT* font = FontFNT::create(fntPath, imageOffset);
  return font ? store(key, font->createFontAtlas()) : nullptr;
}

FontAtlas* FontAtlasRegistry::getCharMapAtlas(const std::string& plistPath) {
  const std::string key = makeKey(plistPath, 0, GlyphSet::CUSTOM, false);
  if (FontAtlas* atlas = retained(key)) return atlas;
  FontCharMap* font = FontCharMap::createFromPlist(plistPath);
  return font ? store(key, font->createFontAtlas()) : nullptr;
}

FontAtlas* FontAtlasRegistry::getCharMapAtlas(Texture2D* texture, int itemWidth, int itemHeight,
                                              int startChar) {
  if (!texture) return nullptr;
  // A texture is keyed by getName() and the cell layout: texture 7 with 16 by 16 cells from
  // character 32 gives "name:7_16_16_32_CUSTOM_0".
  const std::string name = "name:" + std::to_string(texture->getName()) + "_" + std::to_string(itemWidth) +
                           "_" + std::to_string(itemHeight) + "_" + std::to_string(startChar);
  const std::string key = makeKey(name, 0, GlyphSet::CUSTOM, false);
  if (FontAtlas* atlas = retained(key)) return atlas;
  FontCharMap* font = FontCharMap::createFromTexture(texture, itemWidth, itemHeight, startChar);
  return font ? store(key, font->createFontAtlas()) : nullptr;
}

FontAtlas* FontAtlasRegistry::getCharMapAtlas(const std::string& imagePath, int itemWidth, int itemHeight,
                                              int startChar) {
  // The whole name: a key cut short would let two long paths, or one path with two cell sizes, share an
  // atlas.
  const std::string name = "name:" + imagePath + "_" + std::to_string(itemWidth) + "_" +
                           std::to_string(itemHeight) + "_" + std::to_string(startChar);
  const std::string key = makeKey(name, 0, GlyphSet::CUSTOM, false);
  if (FontAtlas* atlas = retained(key)) return atlas;
  FontCharMap* font = FontCharMap::createFromFile(imagePath, itemWidth, itemHeight, startChar);
  return font ? store(key, font->createFontAtlas()) : nullptr;
}

}  // namespace mirelo
