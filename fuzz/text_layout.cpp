// Feeds arbitrary bytes as label text to the layout and drawing of system-font text. Besides the sanitizers'
// checks: every character but line separators and other control characters ends up on exactly one line, in
// order (bytes that are not UTF-8 as U+FFFD), and no line is wider than the box unless it holds one
// character or what passes the edge is white space (of any kind a line may break after) at the end of a
// paragraph.
#include <cstdint>
#include <string>
#include <vector>

#include "ioskit/text/Font.h"
#include "ioskit/text/TextDrawing.h"
#include "ioskit/text/TextLayout.h"

// fontconfig keeps its parsed configuration to the end of the process; that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::shared_ptr<ioskit::Font> font = ioskit::Font::systemFontOfSize(16);
  if (!font || size < 2) return 0;
  const double maxWidth = data[0] * 2.0 + 1;  // 1 to 511 points
  const int alignment = data[1] % 3;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  ioskit::TextLayout layout(*font, text, maxWidth, 1e9);
  std::u32string expected;
  for (char32_t c : ioskit::TextLayout::decodeUtf8(text)) {
    bool separator = c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029;
    if (!separator && (c >= 0x20 || c == U'\t') && c != 0x7F) expected.push_back(c);
  }
  std::u32string laidOut;
  for (const auto& line : layout.lines()) {
    for (const auto& g : line.glyphs) laidOut.push_back(g.codePoint);
    if (line.width > maxWidth + 1e-6 && line.glyphs.size() > 1) {
      // Wider than the box with more than one character: only trailing white space at a paragraph's end may
      // do that, and it follows a character that fits.
      double inked = 0;
      for (const auto& g : line.glyphs) {
        if (!ioskit::TextLayout::isBreakingSpace(g.codePoint)) inked = g.x + font->advance(g.glyph);
      }
      if (inked > maxWidth + 1e-6 && line.glyphs[0].x + font->advance(line.glyphs[0].glyph) <= maxWidth) {
        __builtin_trap();
      }
    }
  }
  if (laidOut != expected) __builtin_trap();

  std::vector<uint8_t> pixels(64 * 32 * 4);
  ioskit::BitmapContext context(pixels.data(), 64, 32);
  ioskit::TextAttributes attributes;
  attributes.font = font;
  attributes.alignment = static_cast<ioskit::TextAlignment>(alignment);
  attributes.strokeWidth = (data[1] & 0x80) ? 10 : 0;
  ioskit::drawText(context, text, {{-3, -5}, {maxWidth, 40}}, attributes);
  return 0;
}
