/*
 * Pixel-exact tests of ioskit::drawText against FreeType's own rendering of the same font file.
 * The fixture opens its own FreeType library and face at size 20 and 72 dpi, so points equal
 * pixels, next to the ioskit Font. render() produces the reference coverage mask of one glyph,
 * shifted by a sub-pixel fraction and optionally stroked. Each test builds the expected image by
 * pasting those masks at computed pen positions and baselines, then compares every RGBA byte of
 * the drawn bitmap. The font must exist at the fixed path.
 */
#include "ioskit/text/TextDrawing.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ioskit/text/Font.h"

namespace {

const char* kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
// At the 72 dpi set below, this size in points is also the size in pixels.
constexpr double kSize = 20;

// What FreeType itself draws for one glyph: rendered on a library and face of the test's own, unhinted, the
// outline moved right by a fraction of a pixel, optionally stroked.
struct Reference {
  std::vector<uint8_t> mask;
  int width = 0, rows = 0, left = 0, top = 0;
};

class TextDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Asserting in SetUp stops the test when FreeType or the font file cannot be loaded.
    ASSERT_EQ(FT_Init_FreeType(&library_), 0);
    ASSERT_EQ(FT_New_Face(library_, kSans, 0, &face_), 0);
    // The character size is in 26.6 fixed point, hence the factor of 64: 20 becomes 1280.
    ASSERT_EQ(FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(kSize * 64), 72, 72), 0);
    font_ = ioskit::Font::fontWithFile(kSans, 0, kSize);
    ASSERT_NE(font_, nullptr);
  }
  void TearDown() override {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }

  Reference render(char32_t c, double fraction, double strokeWidth = 0) {
    Reference r;
    // Hinting and embedded bitmaps are off, so the outline is scaled exactly, as the unhinted
    // advances assume.
    EXPECT_EQ(FT_Load_Char(face_, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
    FT_Glyph glyph = nullptr;
    EXPECT_EQ(FT_Get_Glyph(face_->glyph, &glyph), 0);
    // The shift is also in 26.6 units: a fraction of 0.3 px gives lround(19.2) = 19.
    FT_Vector delta{static_cast<FT_Pos>(std::lround(fraction * 64)), 0};
    FT_Glyph_Transform(glyph, nullptr, &delta);
    if (strokeWidth > 0) {
      FT_Stroker stroker = nullptr;
      FT_Stroker_New(library_, &stroker);
      // The stroker takes a radius, so half the full width, in 26.6 units. The miter limit of 10
      // is in 16.16 fixed point.
      FT_Stroker_Set(stroker, static_cast<FT_Fixed>(std::lround(strokeWidth / 2 * 64)),
                     FT_STROKER_LINECAP_BUTT, FT_STROKER_LINEJOIN_MITER, 10 << 16);
      // The final argument 1 destroys the source glyph, so glyph now holds only the stroked
      // outline.
      FT_Glyph_Stroke(&glyph, stroker, 1);
      FT_Stroker_Done(stroker);
    }
    // The conversion happens in place and destroys the outline, so glyph becomes a bitmap glyph
    // and the cast below is sound.
    EXPECT_EQ(FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1), 0);
    auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
    r.width = static_cast<int>(bg->bitmap.width);
    r.rows = static_cast<int>(bg->bitmap.rows);
    r.left = bg->left;
    r.top = bg->top;
    // Rows are read through the pitch, so any padding at row ends is dropped and the mask is
    // exactly width times rows.
    for (int y = 0; y < r.rows; ++y) {
      for (int x = 0; x < r.width; ++x) r.mask.push_back(bg->bitmap.buffer[y * bg->bitmap.pitch + x]);
    }
    FT_Done_Glyph(glyph);
    return r;
  }

  double advance(char32_t c) const { return font_->advance(font_->glyphIndex(c)); }
  int baseline(int line) const {
    return static_cast<int>(std::lround(line * font_->lineHeight() + font_->ascender()));
  }

  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  std::shared_ptr<ioskit::Font> font_;
};

// One glyph expected at a pen position: whole pixel, fraction, baseline row.
struct Expected {
  char32_t c;
  // May be fractional: the floor gives the whole pixel, and the remainder is the shift passed to
  // render().
  double penX;
  int baselineRow;
};

TEST_F(TextDrawingTest, GlyphPixelsAreFreeTypesOwnAtTheirPenPositions) {
  constexpr int W = 80, H = 60;
  struct Case {
    const char* name;
    std::string text;
    ioskit::Rect rect;
    ioskit::TextAlignment alignment;
    // Converted to pixels for the reference as strokeWidth / 100 * size, so 15 at size 20 is a 3
    // px stroke.
    double strokeWidth;  // percent of the size
    std::vector<Expected> glyphs;
  };
  const double space = advance(U' ');
  const double lineWidth = advance(U'g') + advance(U'o');
  const Case cases[] = {
      {"first glyph at the origin",
       "g",
       {{0, 0}, {W, H}},
       ioskit::TextAlignment::Left,
       0,
       {{U'g', 0, baseline(0)}}},
      // After a space the pen stands between pixels: the outline moves by the fraction.
      {"fractional pen",
       " g",
       {{0, 0}, {W, H}},
       ioskit::TextAlignment::Left,
       0,
       {{U'g', space, baseline(0)}}},
      {"second line",
       "o\ng",
       {{0, 0}, {W, H}},
       ioskit::TextAlignment::Left,
       0,
       {{U'o', 0, baseline(0)}, {U'g', 0, baseline(1)}}},
      {"rectangle origin",
       "g",
       {{7, 9}, {W, H}},
       ioskit::TextAlignment::Left,
       0,
       {{U'g', 7, 9 + baseline(0)}}},
      {"right",
       "go",
       {{0, 0}, {W, H}},
       ioskit::TextAlignment::Right,
       0,
       {{U'g', std::round(W - lineWidth), baseline(0)},
        {U'o', std::round(W - lineWidth) + advance(U'g'), baseline(0)}}},
      {"centre",
       "go",
       {{0, 0}, {W, H}},
       ioskit::TextAlignment::Center,
       0,
       {{U'g', std::round((W - lineWidth) / 2), baseline(0)},
        {U'o', std::round((W - lineWidth) / 2) + advance(U'g'), baseline(0)}}},
      // Each line is aligned on its own.
      {"right, two lines",
       "o\ngo",
       {{0, 0}, {W, H}},
       ioskit::TextAlignment::Right,
       0,
       {{U'o', std::round(W - advance(U'o')), baseline(0)},
        {U'g', std::round(W - lineWidth), baseline(1)},
        {U'o', std::round(W - lineWidth) + advance(U'g'), baseline(1)}}},
      // Cut by the bitmap's edge.
      {"clipped", "g", {{-6, -10}, {W, H}}, ioskit::TextAlignment::Left, 0, {{U'g', -6, -10 + baseline(0)}}},
      {"stroke only", "o", {{0, 0}, {W, H}}, ioskit::TextAlignment::Left, 15, {{U'o', 0, baseline(0)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> pixels(W * H * 4, 0);
    ioskit::BitmapContext context(pixels.data(), W, H);
    ioskit::TextAttributes attributes;
    attributes.font = font_;
    attributes.alignment = c.alignment;
    // White at full alpha makes each stored byte equal the coverage, so all four channels can be
    // compared with the single-channel reference.
    attributes.foreground = {1, 1, 1, 1};
    attributes.strokeColor = {1, 1, 1, 1};
    attributes.strokeWidth = c.strokeWidth;
    ASSERT_TRUE(ioskit::drawText(context, c.text, c.rect, attributes));

    // In the stroke-only case the expected image holds only the stroked outline, so the stroke
    // replaces the fill rather than adding to it.
    std::vector<uint8_t> expected(W * H, 0);
    for (const Expected& e : c.glyphs) {
      double whole = std::floor(e.penX);
      Reference r = render(e.c, e.penX - whole, c.strokeWidth / 100 * kSize);
      for (int y = 0; y < r.rows; ++y) {
        for (int x = 0; x < r.width; ++x) {
          // The glyph's left bearing is added to the whole pen pixel. Its top lies above the
          // baseline, so it is subtracted from the baseline row.
          int px = static_cast<int>(whole) + r.left + x, py = e.baselineRow - r.top + y;
          // Pixels outside the bitmap are skipped, matching the clipping of the drawn text.
          if (px >= 0 && px < W && py >= 0 && py < H) expected[py * W + px] = r.mask[y * r.width + x];
        }
      }
    }
    int mismatches = 0, inked = 0;
    for (int i = 0; i < W * H; ++i) {
      inked += expected[i] != 0;
      for (int k = 0; k < 4; ++k) mismatches += pixels[i * 4 + k] != expected[i];
    }
    // Requiring some ink keeps a blank drawing from passing against an empty expectation.
    EXPECT_GT(inked, 10);
    EXPECT_EQ(mismatches, 0);
  }
}

TEST_F(TextDrawingTest, ColoursArePremultipliedAndCompositedOver) {
  constexpr int W = 30, H = 30;
  std::vector<uint8_t> pixels(W * H * 4, 0);
  ioskit::BitmapContext context(pixels.data(), W, H);
  ioskit::TextAttributes attributes;
  attributes.font = font_;
  // A half-alpha colour with red 1, green 0.5 and blue 0.
  attributes.foreground = {1, 0.5, 0, 0.5};
  ASSERT_TRUE(ioskit::drawText(context, "I", {{0, 0}, {W, H}}, attributes));
  // The same text again over itself: source-over of the same colour.
  ASSERT_TRUE(ioskit::drawText(context, "I", {{0, 0}, {W, H}}, attributes));

  Reference r = render(U'I', 0);
  int checked = 0;
  for (int y = 0; y < r.rows; ++y) {
    for (int x = 0; x < r.width; ++x) {
      double cov = r.mask[y * r.width + x] / 255.0;
      if (cov == 0) continue;
      // Placed as in the first test: pen at x 0, with the glyph's top measured up from the first
      // baseline.
      const uint8_t* p = &pixels[((baseline(0) - r.top + y) * W + r.left + x) * 4];
      // One pass adds channel times colour alpha 0.5 times coverage, scaled to bytes:
      // premultiplied source.
      auto once = [&](double channel) { return channel * 0.5 * cov * 255; };
      // Source-over keeps one minus the source alpha of what is already there, and that source
      // alpha is 0.5 times coverage.
      double keep = 1 - 0.5 * cov;
      // Each byte rounded after each pass, as the bitmap stores it.
      auto twice = [&](double channel) {
        // At full coverage with channel 1, one pass gives 127.5, stored as 128. The second pass
        // adds 127.5 to 128 × 0.5 = 64, giving 191.5, stored as 192.
        return std::lround(once(channel) + std::lround(once(channel)) * keep);
      };
      EXPECT_EQ(p[0], twice(1));
      EXPECT_EQ(p[1], twice(0.5));
      EXPECT_EQ(p[2], 0);
      // Alpha follows the same formula as red, because red is 1.
      EXPECT_EQ(p[3], twice(1));
      EXPECT_LE(p[0], p[3]);  // premultiplied: no channel above alpha
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
}

TEST_F(TextDrawingTest, NothingIsDrawnWithoutFontOrPixels) {
  std::vector<uint8_t> pixels(16 * 16 * 4, 0);
  ioskit::BitmapContext context(pixels.data(), 16, 16);
  // Default attributes carry no font, so nothing is drawn and the call returns false.
  EXPECT_FALSE(ioskit::drawText(context, "x", {{0, 0}, {16, 16}}, ioskit::TextAttributes{}));
  ioskit::BitmapContext invalid(nullptr, 16, 16);
  ioskit::TextAttributes attributes;
  attributes.font = font_;
  EXPECT_FALSE(ioskit::drawText(invalid, "x", {{0, 0}, {16, 16}}, attributes));
  // A zero width invalidates a context even when its pixels are present.
  EXPECT_FALSE(ioskit::BitmapContext(pixels.data(), 0, 16).isValid());
}

}  // namespace
