#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "mirelo/foundation/Ref.h"
#include "mirelo/text/LetterDefinition.h"

namespace mirelo {

class Font;
class FontFreeType;
class Texture2D;

// The glyph images of one font at one size and effect, packed into square page textures, with one letter
// definition per character: all a label needs to lay out and draw text. A TrueType atlas renders glyphs
// as texts need them and grows page by page; bitmap fonts and char maps fill theirs when it is made.
//
// Measures are texture pixels, except a letter's texture rectangle, which is in points.
class FontAtlas : public Ref {
 public:
  // Side of a page, pixels.
  static constexpr int kPageSize = 512;

  // Retains the font. A TrueType font also gets its CPU page buffer and the texture of page 0.
  explicit FontAtlas(Font* font);
  ~FontAtlas() override;
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Replaces an earlier definition of the same character.
  void addLetter(const LetterDefinition& definition);
  // Copies the definition and returns true; otherwise clears out.valid and returns false.
  bool findLetter(char16_t character, LetterDefinition& out) const;
  // The stored definition, or null.
  const LetterDefinition* letter(char16_t character) const;

  // Retains the texture and stores it under the page number.
  void addPageTexture(Texture2D* texture, int page);
  Texture2D* getPageTexture(int page) const;
  int getPageCount() const { return static_cast<int>(pages_.size()); }

  // Renders and packs every character of the text that has no definition yet (TrueType atlases only;
  // false for the other kinds). An empty text, or one with nothing new, changes nothing.
  bool addGlyphsFor(const std::u16string& text);

  float getLineHeight() const { return lineHeight_; }
  void setLineHeight(float lineHeight) { lineHeight_ = lineHeight; }
  Font* getFont() const { return font_; }
  int getFontAscender() const { return ascender_; }
  float getLetterPadding() const { return letterPadding_; }
  int getCurrentPage() const { return currentPage_; }

  // Filtering of the page textures, also of pages added later.
  void setAntialias(bool antialias);
  bool isAntialias() const { return antialias_; }

 private:
  // Uploads rows [fromY, toY) of the page buffer into the current page's texture.
  void uploadRows(int fromY, int toY);
  // Finishes the current page and starts an empty one; false when its texture cannot be made.
  bool startNewPage();
  Texture2D* makePageTexture();

  std::unordered_map<int, Texture2D*> pages_;  // each retained
  std::unordered_map<char16_t, LetterDefinition> letters_;
  float lineHeight_ = 0;
  Font* font_ = nullptr;              // retained
  FontFreeType* freeType_ = nullptr;  // font_ when it is a TrueType font
  int currentPage_ = 0;
  std::vector<uint8_t> pageBuffer_;
  int bytesPerPixel_ = 1;
  float penX_ = 0;
  float penY_ = 0;
  // The tallest cell of the row being filled, at least the line height.
  float rowHeight_ = 0;
  float letterPadding_ = 0;
  int ascender_ = 0;
  bool antialias_ = true;
};

}  // namespace mirelo
