#pragma once

#include <string>
#include <vector>

#include "ioskit/Geometry.h"

namespace ioskit {

class Font;

// One glyph placed on a line: its pen position from the start of the line, in points.
struct PlacedGlyph {
  unsigned glyph = 0;
  char32_t codePoint = 0;
  double x = 0;
};

struct LaidOutLine {
  std::vector<PlacedGlyph> glyphs;
  // Advance width of the line (without the white space it wrapped at).
  double width = 0;
};

// Breaks UTF-8 text into lines as text is drawn into a rectangle with word wrapping: a new line at every line
// separator (LF, CR, CR LF, U+2028, U+2029; one at the very end starts no further line); a line that would
// grow wider than the width breaks after its last run of white space, after a hyphen, or at an ideograph,
// and a word that alone is too wide breaks between characters (at least one character a line). White space
// never pushes a line to break; where a line wraps it hangs past the edge and does not count to the line's
// width (at the end of a paragraph it does). Only lines that fit
// wholly in the height are kept, but the first line always is. Bytes that are not UTF-8 stand for U+FFFD.
class TextLayout {
 public:
  TextLayout(const Font& font, const std::string& utf8, double maxWidth, double maxHeight);

  const std::vector<LaidOutLine>& lines() const { return lines_; }
  double lineHeight() const { return lineHeight_; }
  // Width of the widest line by the number of lines times the line height: the text's bounding size.
  Size size() const;

  static std::u32string decodeUtf8(const std::string& utf8);
  // The white space that lines may break after and that may hang past the edge (no-break spaces are not
  // among it).
  static bool isBreakingSpace(char32_t c);

 private:
  void layoutParagraph(const Font& font, const std::u32string& text, size_t begin, size_t end,
                       double maxWidth);

  std::vector<LaidOutLine> lines_;
  double lineHeight_ = 0;
};

}  // namespace ioskit
