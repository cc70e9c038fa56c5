#pragma once

#include <string>
#include <vector>

#include "mirelo/text/Font.h"

namespace mirelo {

class Texture2D;

// A char map as a font: a texture of equal cells, one character per cell in character-code order from a
// first character, across and then down. Its atlas is complete when made.
class FontCharMap : public Font {
 public:
  // From a character-map property list ("textureFilename", "itemWidth", "itemHeight" in pixels,
  // "firstChar"); the image is looked up beside the property list. Autoreleased; null when the list, its
  // image or its cell sizes are unusable.
  static FontCharMap* createFromPlist(const std::string& plistFile);
  // Cell sizes in points, taken as given. Null when the image cannot be loaded or a size is below 1.
  static FontCharMap* createFromFile(const std::string& imagePath, int itemWidth, int itemHeight,
                                     int startChar);
  static FontCharMap* createFromTexture(Texture2D* texture, int itemWidth, int itemHeight, int startChar);

  FontAtlas* createFontAtlas() override;
  // Char maps have no kerning: one zero per character.
  void getKerningsForText(const std::u16string& text, std::vector<int32_t>& kernings) const override;

  Texture2D* getTexture() const { return texture_; }
  int getItemWidth() const { return itemWidth_; }
  int getItemHeight() const { return itemHeight_; }
  int getStartChar() const { return mapStartChar_; }

 protected:
  FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startChar);
  ~FontCharMap() override;

  // Retained: a texture handed in by the caller need not be in the texture cache.
  Texture2D* texture_ = nullptr;
  int mapStartChar_ = 0;
  int itemWidth_ = 0;
  int itemHeight_ = 0;
};

}  // namespace mirelo
