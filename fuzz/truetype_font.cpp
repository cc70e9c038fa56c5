// Font files as the bundle may hold them, through the platform font: whatever the bytes, a face either fails
// to load or measures and draws text (outlines, kerning, a stroke) within the bitmap it is given.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ioskit/foundation/Bundle.h"
#include "ioskit/text/Font.h"
#include "ioskit/text/TextDrawing.h"

// fontconfig keeps its parsed configuration to the end of the process; that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}

namespace {

const std::string& folder() {
  static const std::string path = [] {
    char pattern[] = "/tmp/fuzz-font-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    return std::string(pattern);
  }();
  return path;
}

// The platform keeps the sixteen fonts used last and hands them out again by path and size, so a font made
// from one input would stay alive through the next fifteen, its file mapped. Sixteen fonts of a bundled
// file at sixteen sizes take those places instead: after each input they are asked for again, the one the
// input's font pushed out last, so that the input's font is the one that goes. Each input thus starts with
// the same fonts kept, as in a process of its own, and gives back what it took.
class KeptFonts {
 public:
  KeptFonts() {
    path_ = ioskit::Bundle::mainBundle().pathForResource("Gloucester-mt-extra-condensed.ttf", "fonts");
    if (path_.empty()) std::abort();
    for (int i = 0; i < kCount; ++i) touch(i);
  }
  // Asks for every kept font, the least recently used last: the one an input's font has pushed out, if any,
  // comes back and pushes that font out in turn.
  void touchAll() {
    for (int i = 1; i <= kCount; ++i) touch((oldest_ + i) % kCount);
    oldest_ = (oldest_ + 1) % kCount;
  }

 private:
  static constexpr int kCount = 16;
  void touch(int i) {
    if (!ioskit::Font::fontWithFile(path_, 0, 10 + i)) std::abort();
  }
  std::string path_;
  int oldest_ = 0;  // the first asked for in the last round: the next one an input's font pushes out
};

}  // namespace

// The whole input is the font file (a real font stays whole); its length picks the size (1 to 255 points)
// and whether to stroke. Fonts are kept by path, so every input gets a file name of its own.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static KeptFonts kept;
  static unsigned serial = 0;
  const double pointSize = (size % 128) * 2 + 1;
  const bool stroke = (size / 128) % 2 == 1;
  const std::string path = folder() + "/face" + std::to_string(serial++) + ".ttf";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  std::shared_ptr<ioskit::Font> font = ioskit::Font::fontWithFile(path, 0, pointSize);
  if (font) {
    if (!std::isfinite(font->ascender()) || !std::isfinite(font->lineHeight())) __builtin_trap();
    unsigned previous = 0;
    for (char32_t c : {U'A', U'V', U'g', U'$', U'1', U'\u00e9', U'\u4e2d', U'\U0001F600'}) {
      const unsigned glyph = font->glyphIndex(c);
      if (!std::isfinite(font->advance(glyph)) || !std::isfinite(font->kerning(previous, glyph))) {
        __builtin_trap();
      }
      previous = glyph;
    }
    const std::string text = "AV Wag $120\n\u00e9t\u00e9 \u4e2d";
    ioskit::measureText(text, {200, 1e9}, *font);
    std::vector<uint8_t> pixels(48 * 24 * 4);
    ioskit::BitmapContext context(pixels.data(), 48, 24);
    ioskit::TextAttributes attributes;
    attributes.font = font;
    attributes.strokeWidth = stroke ? 8 : 0;
    ioskit::drawText(context, text, {{-2, -3}, {200, 40}}, attributes);
  }
  font.reset();
  kept.touchAll();
  unlink(path.c_str());
  return 0;
}
