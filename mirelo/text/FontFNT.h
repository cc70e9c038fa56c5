#pragma once

#include <string>
#include <vector>

#include "mirelo/foundation/Vec2.h"
#include "mirelo/text/Font.h"

namespace mirelo {

class BMFontConfiguration;

// A bitmap font: a prepared glyph image and its .fnt description. Its atlas is complete when made, one
// letter per character the file defines, all on page 0.
class FontFNT : public Font {
 public:
  // The font of a .fnt file (its configuration cached per path), with the image offset given in pixels;
  // autoreleased. Null when the file cannot be read or its glyph image cannot be loaded.
  static FontFNT* create(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);
  // Releases every cached configuration (the director's reset).
  static void purgeConfigCache();

  // Null when the file defines no characters or no line height, or its image cannot be loaded.
  FontAtlas* createFontAtlas() override;
  // The kerning of each pair of the text, at the pair's second character, as for TrueType fonts.
  void getKerningsForText(const std::u16string& text, std::vector<int32_t>& kernings) const override;
  // The amount the file gives for the pair, or 0.
  int getHorizontalKerning(char16_t first, char16_t second) const;

  BMFontConfiguration* getConfiguration() const { return configuration_; }
  // Points.
  const Vec2& getImageOffset() const { return imageOffset_; }

 protected:
  FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset);
  ~FontFNT() override;

  BMFontConfiguration* configuration_ = nullptr;  // retained
  Vec2 imageOffset_;
};

}  // namespace mirelo
