/*
 * Loads FreeType faces at a size and serves their metrics. The name-based entry points ask
 * FontCatalog for a file and face index. fontWithFile checks the size and consults a small
 * most-recently-used cache, and loadFont opens and sizes the face and computes line metrics in
 * points. Glyph advances are cached per font, and kerning is scaled from the face's raw units. One
 * FreeType library, started on first use, is shared by every face.
 */
#include "ioskit/text/Font.h"

#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <deque>

#include "ioskit/Log.h"
#include "ioskit/text/FontCatalog.h"

namespace ioskit {

FT_Library freeTypeLibrary() {
  // Started once: a failure is logged once, and every later call gets null.
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
      log("FreeType could not be started; no text can be drawn");
      return static_cast<FT_Library>(nullptr);
    }
    return lib;
  }();
  return library;
}

namespace {

// Opening a face costs milliseconds (far more than drawing a label's text with it), and labels ask for the
// same few fonts again and again: the fonts used last are kept.
struct FontCacheEntry {
  std::string path;
  int index;
  double size;
  std::shared_ptr<Font> font;
};
// The cache holds shared_ptrs, so up to this many fonts stay alive even when no caller holds them.
constexpr size_t kFontCacheSize = 16;
std::deque<FontCacheEntry>& fontCache() {
  static std::deque<FontCacheEntry> cache;
  return cache;
}

}  // namespace

std::shared_ptr<Font> Font::fontWithFile(const std::string& path, int faceIndex, double size) {
  // isfinite rejects NaN, which the plain range comparisons would let through, since every
  // comparison with NaN is false.
  if (!std::isfinite(size) || size <= 0 || size > kMaxSize) {
    log("Font size %g refused", size);
    return nullptr;
  }
  auto& cache = fontCache();
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    // Sizes must match exactly as doubles, so 12 and 12.0000001 are separate entries.
    if (it->path == path && it->index == faceIndex && it->size == size) {
      FontCacheEntry entry = *it;
      // A hit moves to the front, so the back always holds the least recently used entry, which is
      // the one evicted below.
      cache.erase(it);
      cache.push_front(entry);
      return entry.font;
    }
  }
  auto font = loadFont(path, faceIndex, size);
  // Failed loads are not cached, so a missing file is retried, and logged, on every call.
  if (font) {
    cache.push_front({path, faceIndex, size, font});
    if (cache.size() > kFontCacheSize) cache.pop_back();
  }
  return font;
}

std::shared_ptr<Font> Font::loadFont(const std::string& path, int faceIndex, double size) {
  FT_Library library = freeTypeLibrary();
  if (!library) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), faceIndex, &face) != 0) {
    log("Font file %s (face %d) could not be read", path.c_str(), faceIndex);
    return nullptr;
  }
  // units_per_EM is a divisor below and in kerning, so a zero value is refused here.
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    log("Font file %s (face %d) is not a scalable font", path.c_str(), faceIndex);
    FT_Done_Face(face);
    return nullptr;
  }
  // FreeType takes the size in 26.6 fixed point, and at 72 dpi one point is one pixel; for
  // example, 12.5 points becomes lround(800) = 800.
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72) != 0) {
    log("Font file %s cannot be set to size %g", path.c_str(), size);
    FT_Done_Face(face);
    return nullptr;
  }
  // The result is ignored: a face without a Unicode charmap keeps its default one.
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);

  std::shared_ptr<Font> font(new Font());
  font->face_ = face;
  font->size_ = size;
  font->path_ = path;
  font->index_ = faceIndex;
  // Converts font units to points. For example, a 2048-unit em at 16 points gives 0.0078125, so an
  // ascender of 1900 units becomes 14.84375 points.
  double scale = size / face->units_per_EM;
  font->ascender_ = face->ascender * scale;
  font->descender_ = face->descender * scale;
  // The face's line spacing, but never less than its ascender and descender together.
  double height = face->height * scale;
  font->lineHeight_ = std::max(height, font->ascender_ - font->descender_);
  const char* ps = FT_Get_Postscript_Name(face);
  font->postscriptName_ = ps ? ps : "";
  font->familyName_ = face->family_name ? face->family_name : "";
  return font;
}

std::shared_ptr<Font> Font::fontWithName(const std::string& name, double size) {
  auto location = FontCatalog::shared().find(name);
  if (!location) return nullptr;
  return fontWithFile(location->path, location->index, size);
}

std::shared_ptr<Font> Font::systemFontOfSize(double size) {
  auto location = FontCatalog::shared().systemFace();
  if (!location) {
    log("No system font could be found");
    return nullptr;
  }
  return fontWithFile(location->path, location->index, size);
}

Font::~Font() {
  if (face_) FT_Done_Face(face_);
}

unsigned Font::glyphIndex(char32_t codePoint) const {
  return FT_Get_Char_Index(face_, static_cast<FT_ULong>(codePoint));
}

// Each glyph's advance is asked of FreeType once and then served from advances_; a glyph FreeType
// cannot measure is stored as 0.
double Font::advance(unsigned glyph) const {
  auto it = advances_.find(glyph);
  if (it != advances_.end()) return it->second;
  FT_Fixed value = 0;
  // Without hinting the advance comes in 16.16 and unrounded.
  double result = 0;
  if (FT_Get_Advance(face_, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP, &value) == 0) {
    // For example, a raw value of 655360 is 10 points.
    result = static_cast<double>(value) / 65536.0;
  }
  advances_.emplace(glyph, result);
  return result;
}

double Font::kerning(unsigned left, unsigned right) const {
  // Glyph 0 is the missing-glyph box, which gets no kerning.
  if (!FT_HAS_KERNING(face_) || left == 0 || right == 0) return 0;
  FT_Vector delta{0, 0};
  if (FT_Get_Kerning(face_, left, right, FT_KERNING_UNSCALED, &delta) != 0) return 0;
  // Unscaled kerning is in font units and is scaled like the other metrics; for example, -100
  // units on a 1000-unit em at 20 points gives -2.
  return static_cast<double>(delta.x) * size_ / face_->units_per_EM;
}

}  // namespace ioskit
