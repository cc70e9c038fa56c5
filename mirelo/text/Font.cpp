/*
 * Builds the fixed NEHE and ASCII glyph strings once, as UTF-8, and keeps the font's chosen glyph
 * set, with a copy of a custom string for the sets other than those two.
 */
#include "mirelo/text/Font.h"

namespace mirelo {

namespace {

// Writes one byte below 0x80, else the two-byte form; the callers here pass at most 0xFE, so 0xE9
// gives 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

const std::string& Font::neheGlyphs() {
  static const std::string glyphs = [] {
    std::string s;
    for (char32_t c = 0x21; c <= 0x7E; ++c) appendUtf8(s, c);
    s += ' ';
    return s;
  }();
  return glyphs;
}

const std::string& Font::asciiGlyphs() {
  static const std::string glyphs = [] {
    // The quote comes before the exclamation mark, so this set is not in code-point order; a space
    // ends both sets.
    std::string s = "\"!";
    for (char32_t c = 0x23; c <= 0x7E; ++c) appendUtf8(s, c);
    for (char32_t c = 0xA1; c <= 0xFE; ++c) appendUtf8(s, c);
    s += ' ';
    return s;
  }();
  return glyphs;
}

Font::~Font() = default;

const char* Font::getGlyphSet() const {
  if (hasCustomGlyphs_) return customGlyphs_.c_str();
  switch (glyphSet_) {
    case GlyphSet::NEHE:
      return neheGlyphs().c_str();
    case GlyphSet::ASCII:
      return asciiGlyphs().c_str();
    default:
      return nullptr;
  }
}

void Font::setGlyphSet(GlyphSet glyphSet, const char* customGlyphs) {
  customGlyphs_.clear();
  hasCustomGlyphs_ = false;
  if (glyphSet != GlyphSet::NEHE && glyphSet != GlyphSet::ASCII && customGlyphs) {
    customGlyphs_ = customGlyphs;
    hasCustomGlyphs_ = true;
  }
  glyphSet_ = glyphSet;
}

}  // namespace mirelo
