#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mirelo/text/Font.h"

typedef struct FT_FaceRec_* FT_Face;
typedef struct FT_StrokerRec_* FT_Stroker;
struct FT_Bitmap_;

namespace mirelo {

// One rendered glyph image. Rows top first, width x bytesPerPixel bytes each, no padding. With an outline
// every pixel is two bytes: outline coverage, then glyph coverage.
struct GlyphBitmap {
  std::vector<uint8_t> pixels;
  int width = 0;
  int height = 0;
  int bytesPerPixel = 1;
  // Placement of the image's top-left corner: x from the pen, y downwards from the baseline, pixels.
  int left = 0;
  int top = 0;
  // Pen advance, pixels.
  int xAdvance = 0;
};

// A TrueType font through FreeType: metrics, kerning and single glyphs rendered as 8-bit coverage, as
// coverage with a stroked outline (two bytes per pixel) or as a signed distance field. Main thread only.
//
// One FreeType library serves the whole process; the bytes of each font file are shared by every font
// of that file, since a face keeps pointing into them.
class FontFreeType : public Font {
 public:
  // Distance-field glyphs get this many pixels of spread on each side.
  static constexpr int kDistanceFieldSpread = 3;
  // Distance-field glyphs are always rendered at this size and scaled by the label.
  static constexpr int kDistanceFieldFontSize = 50;

  // A loaded font with its creation reference (not autoreleased), or null when the file cannot be read
  // or FreeType does not take it. size is in points (pixels before content scaling).
  static FontFreeType* create(const std::string& fontPath, int fontSize, GlyphSet glyphSet,
                              const char* customGlyphs, bool distanceField, int outline);
  // Closes the process's FreeType library (the director's reset). Fonts still alive keep it open until
  // the last of them is gone.
  static void shutdownLibrary();
  // Whether the library is open (tests).
  static bool isLibraryInitialized();
  // A bitmap FreeType rendered, as tight 8-bit coverage rows top first, whatever its pixel mode (embedded
  // bitmaps come with 1, 2 or 4 bits per pixel) and row pitch (padded, or negative for rows stored bottom
  // first). False, with out emptied, for an empty bitmap or one that cannot be converted.
  static bool copyCoverage(const FT_Bitmap_& source, GlyphBitmap& out);

  ~FontFreeType() override;

  FontAtlas* createFontAtlas() override;
  void getKerningsForText(const std::u16string& text, std::vector<int32_t>& kernings) const override;
  int getMaxHeight() const override;
  virtual int getFontAscender() const;

  // Whole pixels; 0 when either character is missing or the face has no kerning for the pair.
  int getHorizontalKerning(char16_t first, char16_t second) const;
  // Renders one character. False when there is no image to draw (a missing character, or one such as a
  // space that only advances); bitmap.xAdvance is filled in either way (0 for a missing character).
  bool getGlyphBitmap(char16_t character, GlyphBitmap& bitmap) const;
  // The size of the cell a glyph image takes in a page: the image, plus the spread of a distance field.
  int cellWidth(const GlyphBitmap& bitmap) const;
  int cellHeight(const GlyphBitmap& bitmap) const;
  // Writes the glyph's cell into a page of pageSize x pageSize pixels of bytesPerPixel() bytes with its
  // top-left corner at (x, y). A cell that does not fit in the page is refused (false).
  bool drawGlyphInto(uint8_t* page, int pageSize, int x, int y, const GlyphBitmap& bitmap) const;

  bool isDistanceFieldEnabled() const { return distanceField_; }
  // In pixels (the outline asked for times the content scale factor); 0 without an outline.
  float getOutlineSize() const { return outlineSize_; }
  int bytesPerPixel() const { return outlineSize_ > 0 ? 2 : 1; }
  const std::string& getFontName() const { return fontName_; }

 protected:
  FontFreeType(bool distanceField, int outline);
  bool loadFace(const std::string& fontPath, int fontSize);

 private:
  // The stroked outside border of a character as a coverage image, or false.
  bool getOutlineBitmap(char16_t character, GlyphBitmap& outline) const;

  FT_Face face_ = nullptr;
  FT_Stroker stroker_ = nullptr;
  std::string fontName_;
  bool distanceField_ = false;
  float outlineSize_ = 0;
  // Whether this font counts as a user of the file-bytes cache entry of fontName_.
  bool usesFontData_ = false;
  // Whether this font counts as a user of the library.
  bool usesLibrary_ = false;
};

}  // namespace mirelo
