#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mirelo/foundation/Ref.h"

namespace mirelo {

class FontAtlas;

// Which characters a font prepares when its atlas is made.
enum class GlyphSet : int32_t {
  // None in advance: glyphs are added as texts need them.
  DYNAMIC = 0,
  NEHE = 1,
  ASCII = 2,
  CUSTOM = 3,
};

// Turns characters into glyph images for a font atlas. Three kinds exist: TrueType fonts render glyphs on
// demand, bitmap fonts and char maps hand over a complete atlas when it is made.
class Font : public Ref {
 public:
  // The fixed glyph sets, as UTF-8.
  static const std::string& neheGlyphs();
  static const std::string& asciiGlyphs();

  ~Font() override;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // A new atlas for this font (one reference, the caller's), or null.
  virtual FontAtlas* createFontAtlas() = 0;
  // Fills kernings with one horizontal kerning per character of the UTF-16 text, in pixels: the kerning of
  // a pair is stored at its second character. Empty for an empty text (and when the font cannot tell).
  // The caller's vector keeps its storage from one text to the next: a label whose text changes every frame
  // (a counter) allocates nothing for it.
  virtual void getKerningsForText(const std::u16string& text, std::vector<int32_t>& kernings) const = 0;
  // The characters of the glyph set: the custom string when one is held, else the fixed set's, else null.
  virtual const char* getGlyphSet() const;
  // The distance between the baselines of two lines, pixels (0 when the font does not know).
  virtual int getMaxHeight() const { return 0; }

  // NEHE and ASCII forget any custom string; the other sets keep a copy of the one given (if any).
  void setGlyphSet(GlyphSet glyphSet, const char* customGlyphs);
  GlyphSet getGlyphSetKind() const { return glyphSet_; }

 protected:
  Font() = default;

  // The kernings of getKerningsForText, from the font's kerning of one pair of characters: each pair's at its
  // second character, 0 at the first; all 0 when the font has no kerning pairs.
  template <typename PairKerning>
  static void kerningsForPairs(const std::u16string& text, bool hasKerning, const PairKerning& pairKerning,
                               std::vector<int32_t>& kernings) {
    kernings.assign(text.size(), 0);
    if (!hasKerning) return;
    for (size_t i = 0; i + 1 < text.size(); ++i) kernings[i + 1] = pairKerning(text[i], text[i + 1]);
  }

  GlyphSet glyphSet_ = GlyphSet::ASCII;
  // Owned copy, or empty when none is held.
  std::string customGlyphs_;
  bool hasCustomGlyphs_ = false;
};

}  // namespace mirelo
