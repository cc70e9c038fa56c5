// TrueType labels drawn on the headless GL and compared with what FreeType itself renders.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "mirelo/text/FontAtlas.h"
#include "mirelo/text/Label.h"
#include "tests/mirelo/text/TextTestSupport.h"

namespace mirelo::test {
namespace {

// Text as FreeType draws it on its own: each glyph's bitmap at the pen position, the pen moved by the
// glyph's advance and the pair's kerning, in whole pixels; white over black.
class FreeTypeReference {
 public:
  // A font of the bundle by its name there, or any font file by its absolute path.
  FreeTypeReference(const std::string& font, int size) {
    const std::string path = font.front() == '/' ? font : std::string(MIRELO_BUNDLE_DIR) + "/" + font;
    ok_ = FT_Init_FreeType(&library_) == 0 && FT_New_Face(library_, path.c_str(), 0, &face_) == 0 &&
          FT_Set_Char_Size(face_, size * 64, size * 64, 72, 72) == 0;
  }
  ~FreeTypeReference() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  bool ok() const { return ok_; }
  int ascender() const { return static_cast<int>(face_->size->metrics.ascender >> 6); }
  int lineHeight() const { return static_cast<int>(face_->size->metrics.height >> 6); }

  // The pen position after the text.
  int width(const std::string& text) const { return draw(nullptr, text, 0, 0); }

  // Draws one line with its pen starting at x and its baseline on the given row (rows top first).
  int draw(ioskit::Bitmap* out, const std::string& text, int x, int baselineRow) const {
    int pen = x;
    FT_UInt previous = 0;
    for (unsigned char c : text) {
      const FT_UInt index = FT_Get_Char_Index(face_, c);
      if (previous && index && FT_HAS_KERNING(face_)) {
        FT_Vector kerning;
        FT_Get_Kerning(face_, previous, index, FT_KERNING_DEFAULT, &kerning);
        pen += static_cast<int>(kerning.x >> 6);
      }
      previous = index;
      if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT) != 0) continue;
      const FT_GlyphSlot slot = face_->glyph;
      if (out) {
        for (unsigned r = 0; r < slot->bitmap.rows; ++r) {
          for (unsigned col = 0; col < slot->bitmap.width; ++col) {
            const int coverage = slot->bitmap.buffer[r * slot->bitmap.pitch + col];
            const int px = pen + slot->bitmap_left + static_cast<int>(col);
            const int py = baselineRow - slot->bitmap_top + static_cast<int>(r);
            const int before = out->pixel(px, py)[0];
            const auto value = static_cast<uint8_t>(coverage + before * (255 - coverage) / 255);
            out->setPixel(px, py, {value, value, value, 255});
          }
        }
      }
      pen += static_cast<int>(slot->metrics.horiAdvance >> 6);
    }
    return pen;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

ioskit::Bitmap blackImage(int width, int height) {
  ioskit::Bitmap image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, {0, 0, 0, 255});
  }
  return image;
}

class LabelTrueTypeTest : public TextGLTest {};

// The game's HUD texts, one line and wrapped, match FreeType's own glyph images at FreeType's pen positions
// (with its kerning).
TEST_F(LabelTrueTypeTest, CoverageMatchesFreeTypeGlyphBitmaps) {
  struct Case {
    const char* font;
    std::string text;
    int size;
    // The two lines the text wraps into, or one line.
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {kGameFont, "$650", 40, {"$650"}},
      {kGameFont, "Level 12", 32, {"Level 12"}},
      {kGameFont, "Goal $1200 Level 12", 28, {"Goal $1200", "Level 12"}},
      // This font kerns: each pair's kerning moves its second letter and the rest of the line.
      {kKerningFont, "AVATAR To", 30, {"AVATAR To"}},
  };
  useTarget(200, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FreeTypeReference reference(c.font, c.size);
    ASSERT_TRUE(reference.ok());
    // A box just wide enough for the longest line, so that the text wraps after it.
    int boxWidth = 0;
    for (const std::string& line : c.lines) boxWidth = std::max(boxWidth, reference.width(line) + 4);
    Label* label = Label::createFromFontFile(c.text, c.font, static_cast<float>(c.size),
                                             Size(c.lines.size() > 1 ? static_cast<float>(boxWidth) : 0, 0));
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(4, 2);
    const Size size = label->getContentSize();
    ASSERT_EQ(size.height, static_cast<float>(reference.lineHeight() * static_cast<int>(c.lines.size())));

    ioskit::Bitmap expected = blackImage(width(), height());
    // The label's top edge, as a row of the picture; each line's baseline lies an ascender below its top.
    const int top = height() - 2 - static_cast<int>(size.height);
    for (size_t i = 0; i < c.lines.size(); ++i) {
      reference.draw(&expected, c.lines[i], 4,
                     top + static_cast<int>(i) * reference.lineHeight() + reference.ascender());
    }
    EXPECT_TRUE(bitmapsNear(render(label), expected, 2, "ttf-" + std::to_string(c.size)));
  }
}

// A text whose glyphs fill more than one page draws every letter from its own page, also after the label
// changes to another atlas (whose further pages need new batch nodes).
TEST_F(LabelTrueTypeTest, TextSpanningTwoPagesDrawsEachLetterFromItsPage) {
  const std::vector<std::string> lines = {"ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZabcd", "efghijklmn",
                                          "opqrstuvwx", "yz01234567", "89"};
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  useTarget(720, 1000);
  Label* label = Label::createFromFontFile(text, kGameFont, 110);
  ASSERT_NE(label, nullptr);
  label->setAnchorPoint(Vec2::ZERO);
  for (int size : {110, 120}) {
    SCOPED_TRACE(size);
    TtfFontConfig config = label->getTtfConfig();
    config.fontSize = size;
    ASSERT_TRUE(label->setTtfConfig(config));
    const Size content = label->getContentSize();
    ASSERT_EQ(label->getFontAtlas()->getPageCount(), 2);
    ASSERT_EQ(label->getPageBatchNodes().size(), 2u);
    EXPECT_EQ(label->getPageBatchNodes()[1]->getTexture(), label->getFontAtlas()->getPageTexture(1));
    EXPECT_EQ(label->getLetters()[text.size() - 2].definition.page, 1);

    FreeTypeReference reference(kGameFont, size);
    ioskit::Bitmap expected = blackImage(width(), height());
    const int top = height() - static_cast<int>(content.height);
    for (size_t i = 0; i < lines.size(); ++i) {
      reference.draw(&expected, lines[i], 0,
                     top + static_cast<int>(i) * reference.lineHeight() + reference.ascender());
    }
    EXPECT_TRUE(bitmapsNear(render(label), expected, 2, "two-pages-" + std::to_string(size)));
  }
}

}  // namespace
}  // namespace mirelo::test
