/*
 * Wraps FreeType to turn a font file into glyph images for a dynamic font atlas. The library, one
 * shared byte buffer per font path and the fonts' faces are tracked with user counts, so the
 * library and the bytes outlive every face made from them, and a requested shutdown waits for the
 * last font. create makes the font, picks its glyph set and loads the face at the scaled size;
 * createFontAtlas then hands the font to its atlas. For each character, getGlyphBitmap renders
 * gray coverage, or outline and glyph in two channels, and drawGlyphInto writes it, or its
 * distance field, into a page buffer.
 */
#include "mirelo/text/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>

#include "mirelo/foundation/ByteBuffer.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/TextUtils.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/scene/Director.h"
#include "mirelo/text/DistanceField.h"
#include "mirelo/text/FontAtlas.h"

namespace mirelo {

namespace {

// The process's one FreeType library. Fonts that hold a face or a stroker count as its users; a shutdown
// asked for while some are alive waits for the last of them, since closing the library frees their faces.
struct Library {
  FT_Library handle = nullptr;
  bool initialized = false;
  int users = 0;
  bool shutdownPending = false;
};

Library& library() {
  static Library lib;
  return lib;
}

bool openLibrary() {
  Library& lib = library();
  // A new user cancels a shutdown that was waiting for the last user.
  lib.shutdownPending = false;
  if (lib.initialized) return true;
  if (FT_Init_FreeType(&lib.handle) != 0) {
    logMessage("FontFreeType: the FreeType library cannot be initialised");
    lib.handle = nullptr;
    return false;
  }
  lib.initialized = true;
  return true;
}

void closeLibrary() {
  Library& lib = library();
  if (lib.initialized) FT_Done_FreeType(lib.handle);
  lib.handle = nullptr;
  lib.initialized = false;
  lib.shutdownPending = false;
}

// The bytes of each font file, shared by every font of that file.
struct FontData {
  ByteBuffer bytes;
  int users = 0;
};

// FT_New_Memory_Face reads the face from these bytes without copying them, so an entry has to live
// until the last face made from it is closed.
std::unordered_map<std::string, FontData>& fontDataCache() {
  static auto* cache = [] {
    auto* map = new std::unordered_map<std::string, FontData>();
    map->max_load_factor(1.0f);
    return map;
  }();
  return *cache;
}

float contentScale() {
  return Director::getInstance()->getContentScaleFactor();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation and teardown

FontFreeType* FontFreeType::create(const std::string& fontPath, int fontSize, GlyphSet glyphSet,
                                   const char* customGlyphs, bool distanceField, int outline) {
  auto* font = new (std::nothrow) FontFreeType(distanceField, outline);
  if (!font) return nullptr;
  font->setGlyphSet(glyphSet, customGlyphs);
  // On failure the font is deleted directly, and its destructor gives back whatever counts
  // loadFace had already taken.
  if (!font->loadFace(fontPath, fontSize)) {
    delete font;
    return nullptr;
  }
  return font;
}

FontFreeType::FontFreeType(bool distanceField, int outline) {
  // A distance field has no room for an outline: the outline wins.
  distanceField_ = distanceField && outline <= 0;
  if (outline > 0) {
    // The outline width in pixels: 2 at scale 1.5 is 3 pixels, given to the stroker in 26.6 fixed
    // point as 192.
    outlineSize_ = static_cast<float>(outline) * contentScale();
    if (openLibrary()) {
      usesLibrary_ = true;
      // The font counts as a user as soon as the library is open; loadFace checks usesLibrary_ so
      // that it does not count the font a second time.
      ++library().users;
      if (FT_Stroker_New(library().handle, &stroker_) == 0) {
        FT_Stroker_Set(stroker_, static_cast<FT_Fixed>(outlineSize_ * 64), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
      } else {
        stroker_ = nullptr;
      }
    }
  }
}

bool FontFreeType::loadFace(const std::string& fontPath, int fontSize) {
  fontName_ = fontPath;
  auto& cache = fontDataCache();
  FontData& data = cache[fontPath];
  // The count is taken before the read so that the destructor's decrement always matches it. A
  // failed read leaves an entry with null bytes, which is erased when this font is destroyed and
  // retried by the next font of the path.
  ++data.users;
  usesFontData_ = true;
  // Only the first font of a path reads the file; later fonts share its bytes.
  if (data.bytes.isNull()) data.bytes = FileUtils::getInstance()->readBinaryFile(fontPath);
  if (data.bytes.isNull()) {
    logMessage("FontFreeType: no font data in '%s'", fontPath.c_str());
    return false;
  }
  if (!openLibrary()) return false;
  if (!usesLibrary_) {
    usesLibrary_ = true;
    ++library().users;
  }

  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library().handle, data.bytes.getBytes(), static_cast<FT_Long>(data.bytes.getSize()),
                         0, &face) != 0) {
    logMessage("FontFreeType: '%s' is not a font FreeType can load", fontPath.c_str());
    return false;
  }
  // Kept at once, so that every later failure frees it with the font.
  face_ = face;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    logMessage("FontFreeType: '%s' has no Unicode character map", fontPath.c_str());
    return false;
  }
  // 26.6 fixed point at 72 dpi makes the point size the pixel size: 24 at scale 2 gives 3072, a
  // 48-pixel em.
  const auto size = static_cast<FT_F26Dot6>(static_cast<float>(fontSize) * 64.0f * contentScale());
  if (size <= 0 || FT_Set_Char_Size(face, size, size, 72, 72) != 0) {
    logMessage("FontFreeType: '%s' cannot be set to size %d", fontPath.c_str(), fontSize);
    return false;
  }
  return true;
}

FontFreeType::~FontFreeType() {
  // The stroker and the face go first: closing the library would free them, and the face has to be
  // done before its bytes can leave the cache.
  if (stroker_) FT_Stroker_Done(stroker_);
  if (face_) FT_Done_Face(face_);
  stroker_ = nullptr;
  face_ = nullptr;
  if (usesFontData_) {
    auto& cache = fontDataCache();
    auto it = cache.find(fontName_);
    if (it != cache.end() && --it->second.users <= 0) cache.erase(it);
  }
  if (usesLibrary_) {
    Library& lib = library();
    // The library closes here only when a shutdown was asked for while fonts were alive and this
    // font was the last of them.
    if (--lib.users == 0 && lib.shutdownPending) closeLibrary();
  }
}

void FontFreeType::shutdownLibrary() {
  Library& lib = library();
  if (!lib.initialized) return;
  // The shutdown is deferred because closing now would free faces still in use; the last font's
  // destructor carries it out.
  if (lib.users > 0) {
    lib.shutdownPending = true;
    return;
  }
  closeLibrary();
}

bool FontFreeType::isLibraryInitialized() {
  return library().initialized;
}

bool FontFreeType::copyCoverage(const FT_Bitmap& source, GlyphBitmap& out) {
  out.width = static_cast<int>(source.width);
  out.height = static_cast<int>(source.rows);
  out.bytesPerPixel = 1;
  out.pixels.clear();
  // An empty bitmap, or one without a buffer, yields a 0 by 0 result and false.
  if (out.width <= 0 || out.height <= 0 || !source.buffer) {
    out.width = out.height = 0;
    return false;
  }
  FT_Bitmap gray;
  FT_Bitmap_Init(&gray);
  const FT_Bitmap* rows = &source;
  int levels = 256;
  if (source.pixel_mode != FT_PIXEL_MODE_GRAY) {
    // Embedded mono or few-level bitmaps: one byte per pixel, values 0 .. num_grays - 1.
    if ((!library().initialized && !openLibrary()) ||
        FT_Bitmap_Convert(library().handle, &source, &gray, 1) != 0 ||
        gray.pixel_mode != FT_PIXEL_MODE_GRAY || gray.width != source.width || gray.rows != source.rows) {
      // gray starts initialised and empty, so it can be freed whether or not the conversion
      // allocated it.
      FT_Bitmap_Done(library().handle, &gray);
      logMessage("FontFreeType: a glyph bitmap of pixel mode %d cannot be used", source.pixel_mode);
      out.width = out.height = 0;
      return false;
    }
    rows = &gray;
    // num_grays gives the range of values, which are then stretched to 0..255: with two levels 0
    // and 1 become 0 and 255, and with four levels 1 becomes 85.
    levels = std::max<int>(2, gray.num_grays);
  } else {
    levels = std::max<int>(2, source.num_grays);
  }
  // The result has one byte per pixel and no row padding, whatever the source pitch.
  out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  const int pitch = rows->pitch;
  for (int r = 0; r < out.height; ++r) {
    // A negative pitch stores the rows bottom first.
    const unsigned char* row = pitch >= 0
                                   ? rows->buffer + static_cast<ptrdiff_t>(r) * pitch
                                   : rows->buffer + static_cast<ptrdiff_t>(out.height - 1 - r) * -pitch;
    uint8_t* dst = &out.pixels[static_cast<size_t>(r) * static_cast<size_t>(out.width)];
    if (levels == 256) {
      std::memcpy(dst, row, static_cast<size_t>(out.width));
    } else {
      for (int c = 0; c < out.width; ++c) dst[c] = static_cast<uint8_t>(row[c] * 255 / (levels - 1));
    }
  }
  FT_Bitmap_Done(library().handle, &gray);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Metrics

FontAtlas* FontFreeType::createFontAtlas() {
  auto* atlas = new (std::nothrow) FontAtlas(this);
  if (!atlas) return nullptr;
  // A fixed glyph set is rendered up front. A dynamic atlas starts empty and fills as addGlyphsFor
  // is called with each text.
  if (glyphSet_ != GlyphSet::DYNAMIC) {
    if (const char* glyphs = getGlyphSet()) {
      std::u16string utf16;
      // A glyph string that is not valid UTF-8 leaves the atlas empty.
      if (TextUtils::utf8ToUtf16(glyphs, utf16)) atlas->addGlyphsFor(utf16);
    }
  }
  // The atlas holds the font from now on.
  release();
  return atlas;
}

void FontFreeType::getKerningsForText(const std::u16string& text, std::vector<int32_t>& kernings) const {
  if (!face_) {
    kernings.clear();
    return;
  }
  kerningsForPairs(
      text, FT_HAS_KERNING(face_),
      [this](char16_t first, char16_t second) { return getHorizontalKerning(first, second); }, kernings);
}

int FontFreeType::getHorizontalKerning(char16_t first, char16_t second) const {
  if (!face_) return 0;
  const FT_UInt firstIndex = FT_Get_Char_Index(face_, first);
  // Index 0 is FreeType's missing glyph, and a pair that involves one has no kerning.
  if (firstIndex == 0) return 0;
  const FT_UInt secondIndex = FT_Get_Char_Index(face_, second);
  if (secondIndex == 0) return 0;
  FT_Vector kerning;
  if (FT_Get_Kerning(face_, firstIndex, secondIndex, FT_KERNING_DEFAULT, &kerning) != 0) return 0;
  // The shift turns 26.6 into whole pixels: -128 becomes -2.
  return static_cast<int>(kerning.x >> 6);
}

int FontFreeType::getMaxHeight() const {
  // Pixel metrics of the current size, truncated from 26.6.
  return face_ ? static_cast<int>(face_->size->metrics.height >> 6) : 0;
}

int FontFreeType::getFontAscender() const {
  return face_ ? static_cast<int>(face_->size->metrics.ascender >> 6) : 0;
}

// ---------------------------------------------------------------------------------------------
// Glyph images

bool FontFreeType::getGlyphBitmap(char16_t character, GlyphBitmap& bitmap) const {
  // The bitmap is reset first, so the early failures below return an empty bitmap.
  bitmap = GlyphBitmap();
  if (!face_) return false;
  const FT_UInt index = FT_Get_Char_Index(face_, character);
  if (index == 0) return false;
  FT_Int32 flags = FT_LOAD_NO_AUTOHINT;
  // Distance fields are built from unhinted outlines; other glyphs are hinted, but never
  // auto-hinted.
  if (distanceField_) flags |= FT_LOAD_NO_HINTING;
  if (FT_Load_Glyph(face_, index, flags) != 0) return false;

  const FT_GlyphSlot slot = face_->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP) {
    // A glyph that could never go into a page is not rendered at all: at absurd sizes that would cost
    // hundreds of megabytes.
    const long side = std::max(slot->metrics.width, slot->metrics.height) >> 6;
    if (side > FontAtlas::kPageSize) {
      logMessage("FontFreeType: the glyph of U+%04X in '%s' is larger than a font atlas page", character,
                 fontName_.c_str());
      return false;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  }
  bitmap.xAdvance = static_cast<int>(slot->metrics.horiAdvance >> 6);
  // The advance gets room for the outline on both sides: an advance of 10 with an outline of 1.5
  // gives 13.
  if (outlineSize_ > 0) bitmap.xAdvance += static_cast<int>(2 * outlineSize_);
  // The placement comes from the rendered bitmap itself: the metric box is rounded differently and can
  // be a pixel off, or smaller than the image.
  bitmap.left = slot->bitmap_left;
  // The sign is flipped, so a bitmap that starts 12 pixels above the baseline has top -12.
  bitmap.top = -slot->bitmap_top;
  GlyphBitmap glyph;
  // An empty image, such as a space, fails here with its advance already set.
  if (!copyCoverage(slot->bitmap, glyph)) return false;
  if (outlineSize_ <= 0) {
    glyph.left = bitmap.left;
    glyph.top = bitmap.top;
    glyph.xAdvance = bitmap.xAdvance;
    bitmap = std::move(glyph);
    return true;
  }

  GlyphBitmap outline;
  if (!getOutlineBitmap(character, outline)) {
    // The advance is cleared as well, so a failed outline also reports no advance.
    bitmap.xAdvance = 0;
    return false;
  }
  // Outline coverage in the first byte of each pixel and glyph coverage in the second, each centred.
  const int W = std::max(outline.width, glyph.width);
  const int H = std::max(outline.height, glyph.height);
  bitmap.width = W;
  bitmap.height = H;
  bitmap.bytesPerPixel = 2;
  bitmap.pixels.assign(static_cast<size_t>(W) * static_cast<size_t>(H) * 2, 0);
  auto place = [&](const GlyphBitmap& image, int channel) {
    // Centring uses integer halves: a 10 by 12 glyph inside a 14 by 16 outline lands at (2, 2),
    // and an odd difference rounds down.
    const int ox = (W - image.width) / 2;
    const int oy = (H - image.height) / 2;
    for (int r = 0; r < image.height; ++r) {
      for (int c = 0; c < image.width; ++c) {
        bitmap.pixels[(static_cast<size_t>(oy + r) * W + static_cast<size_t>(ox + c)) * 2 + channel] =
            image.pixels[static_cast<size_t>(r) * image.width + c];
      }
    }
  };
  place(outline, 0);
  place(glyph, 1);
  return true;
}

bool FontFreeType::getOutlineBitmap(char16_t character, GlyphBitmap& outline) const {
  if (!stroker_) return false;
  const FT_UInt index = FT_Get_Char_Index(face_, character);
  // Only outlines are loaded, because the stroker cannot work on embedded bitmaps.
  if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP) != 0) return false;
  if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Glyph glyph = nullptr;
  if (FT_Get_Glyph(face_->glyph, &glyph) != 0) return false;
  // inside 0 keeps the outer border, and destroy 1 replaces the loaded glyph with the border, so
  // only this one glyph has to be freed.
  if (FT_Glyph_StrokeBorder(&glyph, stroker_, 0, 1) != 0 || glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    FT_Done_Glyph(glyph);
    return false;
  }
  FT_Outline* source = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
  FT_BBox box;
  FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &box);
  // Grid-fitted box edges are whole pixels in 26.6, so these shifts lose nothing.
  const long width = (box.xMax - box.xMin) >> 6;
  const long rows = (box.yMax - box.yMin) >> 6;
  // A glyph with no shape (a space) has an empty border; a huge one could not go into a page anyway.
  if (width <= 0 || rows <= 0 || width > FontAtlas::kPageSize || rows > FontAtlas::kPageSize) {
    FT_Done_Glyph(glyph);
    outline = GlyphBitmap();
    // A border of zero width or height counts as success with an empty image; a negative or
    // oversized one is a failure.
    return width == 0 || rows == 0;
  }
  outline.width = static_cast<int>(width);
  outline.height = static_cast<int>(rows);
  outline.bytesPerPixel = 1;
  outline.pixels.assign(static_cast<size_t>(width * rows), 0);

  FT_Bitmap target;
  FT_Bitmap_Init(&target);
  target.width = static_cast<unsigned>(width);
  target.rows = static_cast<unsigned>(rows);
  // A positive pitch of exactly the width means rows run top first with no padding, the layout the
  // rest of this file uses.
  target.pitch = static_cast<int>(width);
  target.buffer = outline.pixels.data();
  target.num_grays = 256;
  target.pixel_mode = FT_PIXEL_MODE_GRAY;

  FT_Raster_Params params;
  std::memset(&params, 0, sizeof params);
  params.source = source;
  params.target = &target;
  params.flags = FT_RASTER_FLAG_AA;
  // The border is moved so that its box starts at the target's origin; the outline is changed in
  // place and freed just below.
  FT_Outline_Translate(source, -box.xMin, -box.yMin);
  const bool rendered = FT_Outline_Render(library().handle, source, &params) == 0;
  FT_Done_Glyph(glyph);
  return rendered;
}

int FontFreeType::cellWidth(const GlyphBitmap& bitmap) const {
  // A distance field needs a border as wide as the spread on each side, so its cell is two spreads
  // wider and taller than the glyph.
  return bitmap.width + (distanceField_ ? 2 * kDistanceFieldSpread : 0);
}

int FontFreeType::cellHeight(const GlyphBitmap& bitmap) const {
  return bitmap.height + (distanceField_ ? 2 * kDistanceFieldSpread : 0);
}

bool FontFreeType::drawGlyphInto(uint8_t* page, int pageSize, int x, int y, const GlyphBitmap& bitmap) const {
  const int w = cellWidth(bitmap);
  const int h = cellHeight(bitmap);
  // The whole cell has to fit on the page: at x 500, a 20-pixel cell would end at 520 of 512 and
  // is refused.
  if (!page || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > pageSize || y + h > pageSize) return false;
  if (bitmap.pixels.size() <
      static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height) * bitmap.bytesPerPixel) {
    return false;
  }
  const int bpp = bytesPerPixel();
  // A bitmap whose pixel size differs from the font's page pixels is refused rather than copied.
  if (bitmap.bytesPerPixel != bpp) return false;

  const uint8_t* rows = bitmap.pixels.data();
  std::vector<uint8_t> field;
  if (distanceField_) {
    // The field covers the whole cell, spread border included, at one byte per pixel; a field of
    // any other size is refused.
    field = makeDistanceField(bitmap.pixels.data(), bitmap.width, bitmap.height, kDistanceFieldSpread);
    if (field.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) return false;
    rows = field.data();
  }
  const size_t rowBytes = static_cast<size_t>(w) * bpp;
  for (int r = 0; r < h; ++r) {
    // Row r of the cell goes to page row y + r at column x: with x 10, y 3, a 512 page and one
    // byte per pixel, the first row starts at byte 1546.
    std::memcpy(page + (static_cast<size_t>(y + r) * pageSize + x) * bpp, rows + r * rowBytes, rowBytes);
  }
  return true;
}

}  // namespace mirelo
