#include "ioskit/text/TextLayout.h"

#include <algorithm>

#include "ioskit/text/Font.h"

namespace ioskit {

namespace {

// Slack for comparing widths summed from fractional advances.
constexpr double kEpsilon = 1e-6;

bool isLineSeparator(char32_t c) {
  return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029;
}

bool isIdeographic(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool isHyphen(char32_t c) {
  return c == U'-' || c == 0x2010;
}

}  // namespace

bool TextLayout::isBreakingSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x1680 || (c >= 0x2000 && c <= 0x200A && c != 0x2007) ||
         c == 0x205F || c == 0x3000 || c == 0x200B;
}

std::u32string TextLayout::decodeUtf8(const std::string& utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  size_t n = utf8.size();
  size_t i = 0;
  while (i < n) {
    unsigned char b = s[i];
    int extra;
    char32_t c;
    char32_t min;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1, c = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, c = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, c = b & 0x07, min = 0x10000;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    size_t j = i + 1;
    for (; j < n && j <= i + static_cast<size_t>(extra) && (s[j] & 0xC0) == 0x80; ++j)
      c = (c << 6) | (s[j] & 0x3F);
    if (j != i + 1 + static_cast<size_t>(extra) || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      // A broken sequence counts as one replacement character and resumes at the first byte that did not fit.
      out.push_back(0xFFFD);
      i = std::max(j, i + 1);
      continue;
    }
    out.push_back(c);
    i = j;
  }
  return out;
}

TextLayout::TextLayout(const Font& font, const std::string& utf8, double maxWidth, double maxHeight)
    : lineHeight_(font.lineHeight()) {
  std::u32string text = decodeUtf8(utf8);
  size_t begin = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !isLineSeparator(text[i])) continue;
    if (i == text.size() && begin == text.size() && (text.empty() || isLineSeparator(text.back()))) break;
    layoutParagraph(font, text, begin, i, maxWidth);
    if (i < text.size() && text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
    begin = i + 1;
  }
  // Lines that do not fit in the height are not drawn; the first one always is, so that a box a little too
  // small still shows its text.
  size_t fitting = 1;
  while (fitting < lines_.size() && (fitting + 1) * lineHeight_ <= maxHeight + kEpsilon) ++fitting;
  if (lines_.size() > fitting) lines_.resize(fitting);
}

void TextLayout::layoutParagraph(const Font& font, const std::u32string& text, size_t begin, size_t end,
                                 double maxWidth) {
  struct Item {
    char32_t c;
    unsigned glyph;
    double advance;
  };
  std::vector<Item> items;
  items.reserve(end - begin);
  unsigned spaceGlyph = font.glyphIndex(U' ');
  for (size_t i = begin; i < end; ++i) {
    char32_t c = text[i];
    if (c == U'\t') {
      items.push_back({c, spaceGlyph, font.advance(spaceGlyph)});
    } else if (c < 0x20 || c == 0x7F) {
      continue;  // other control characters take no room
    } else {
      unsigned g = font.glyphIndex(c);
      items.push_back({c, g, font.advance(g)});
    }
  }

  size_t n = items.size();
  size_t lineStart = 0;
  do {
    LaidOutLine line;
    double x = 0;
    size_t lastBreak = 0;  // index a new line may start at; 0 = none yet on this line
    size_t i = lineStart;
    size_t breakAt = n;
    for (; i < n; ++i) {
      if (i > lineStart) x += font.kerning(items[i - 1].glyph, items[i].glyph);
      if (i > lineStart && isIdeographic(items[i].c)) lastBreak = i;
      double right = x + items[i].advance;
      if (i > lineStart && !isBreakingSpace(items[i].c) && right > maxWidth + kEpsilon) {
        breakAt = lastBreak > lineStart ? lastBreak : i;
        break;
      }
      line.glyphs.push_back({items[i].glyph, items[i].c, x});
      x = right;
      if (isBreakingSpace(items[i].c) || isHyphen(items[i].c) || isIdeographic(items[i].c)) lastBreak = i + 1;
    }
    if (breakAt < n) {
      // White space at a wrap hangs past the edge; at the end of a paragraph it is part of the line.
      line.glyphs.resize(breakAt - lineStart);
      for (size_t k = line.glyphs.size(); k > 0; --k) {
        const PlacedGlyph& g = line.glyphs[k - 1];
        if (!isBreakingSpace(g.codePoint)) {
          line.width = g.x + items[lineStart + k - 1].advance;
          break;
        }
      }
    } else {
      line.width = x;
    }
    lines_.push_back(std::move(line));
    lineStart = breakAt;
  } while (lineStart < n);
}

Size TextLayout::size() const {
  double width = 0;
  for (const auto& line : lines_) width = std::max(width, line.width);
  return {width, lines_.size() * lineHeight_};
}

}  // namespace ioskit
