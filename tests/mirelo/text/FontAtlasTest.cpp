// TrueType fonts and their atlases: how glyphs are rendered and packed into pages, and how the registry
// shares atlases among labels.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirelo/render/Texture2D.h"
#include "mirelo/text/DistanceField.h"
#include "mirelo/text/FontAtlas.h"
#include "mirelo/text/FontAtlasRegistry.h"
#include "mirelo/text/FontFreeType.h"
#include "tests/mirelo/scene/SceneTestSupport.h"
#include "tests/mirelo/text/TextTestSupport.h"

namespace mirelo::test {
namespace {

using mirelo::testing::LogCapture;

class FontAtlasTest : public TextGLTest {
 protected:
  // A registered TrueType atlas (one reference, the test's).
  static FontAtlas* ttfAtlas(int size, int outline = 0, bool distanceField = false,
                             const char* font = kGameFont) {
    TtfFontConfig config;
    config.fontFilePath = font;
    config.fontSize = size;
    config.outlineSize = outline;
    config.distanceFieldEnabled = distanceField;
    return FontAtlasRegistry::getTtfAtlas(config);
  }

  static std::vector<LetterDefinition> letters(const FontAtlas* atlas, const std::u16string& text) {
    std::vector<LetterDefinition> out;
    for (char16_t c : text) {
      LetterDefinition definition;
      atlas->findLetter(c, definition);
      out.push_back(definition);
    }
    return out;
  }
};

// Cells lie inside their page, never overlap, follow each other left to right with one empty column, and
// start a new row (or page) only when the next cell does not fit; a second pass over the same text adds
// nothing.
TEST_F(FontAtlasTest, PacksGlyphsIntoRowsAndPages) {
  FontAtlas* atlas = ttfAtlas(110);
  ASSERT_NE(atlas, nullptr);
  const std::u16string text = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  ASSERT_TRUE(atlas->addGlyphsFor(text));
  ASSERT_EQ(atlas->getPageCount(), 2);

  const std::vector<LetterDefinition> placed = letters(atlas, text);
  const float rowHeight = atlas->getLineHeight();
  for (size_t i = 0; i < placed.size(); ++i) {
    const LetterDefinition& a = placed[i];
    SCOPED_TRACE(static_cast<char>(a.character));
    ASSERT_TRUE(a.valid);
    EXPECT_LE(a.u + a.width, FontAtlas::kPageSize);
    EXPECT_LE(a.v + a.height, FontAtlas::kPageSize);
    for (size_t j = 0; j < i; ++j) {
      const LetterDefinition& b = placed[j];
      const bool apart = a.page != b.page || a.u >= b.u + b.width || b.u >= a.u + a.width ||
                         a.v >= b.v + b.height || b.v >= a.v + a.height;
      EXPECT_TRUE(apart) << "overlaps " << static_cast<char>(b.character);
    }
    if (i == 0) continue;
    const LetterDefinition& previous = placed[i - 1];
    const float next = previous.u + previous.width + 1;
    if (a.page == previous.page && a.v == previous.v) {
      EXPECT_EQ(a.u, next);
    } else if (a.page == previous.page) {
      EXPECT_GT(next + a.width, FontAtlas::kPageSize);
      EXPECT_EQ(a.u, 0);
      EXPECT_EQ(a.v, previous.v + rowHeight);
    } else {
      EXPECT_EQ(a.page, previous.page + 1);
      EXPECT_GT(previous.v + rowHeight + a.height, FontAtlas::kPageSize);
      EXPECT_EQ(a.u, 0);
      EXPECT_EQ(a.v, 0);
    }
  }
  EXPECT_NE(atlas->getPageTexture(1), nullptr);
  EXPECT_EQ(atlas->getPageTexture(2), nullptr);

  // The same text again renders nothing: the next new glyph goes where it would have gone before.
  ASSERT_TRUE(atlas->addGlyphsFor(text));
  EXPECT_EQ(letters(atlas, text).back().u, placed.back().u);
  ASSERT_TRUE(atlas->addGlyphsFor(u"."));
  LetterDefinition dot;
  ASSERT_TRUE(atlas->findLetter(u'.', dot));
  const LetterDefinition& last = placed.back();
  if (last.u + last.width + 1 + dot.width <= FontAtlas::kPageSize) {
    EXPECT_EQ(dot.u, last.u + last.width + 1);
    EXPECT_EQ(dot.v, last.v);
  } else {
    EXPECT_EQ(dot.u, 0);
    EXPECT_EQ(dot.v, last.v + rowHeight);
  }
  FontAtlasRegistry::releaseAtlas(atlas);
}

// A space advances without an image; a character the font lacks, or whose glyph is larger than a page, is
// not valid (the latter with a log line), and the atlas goes on.
TEST_F(FontAtlasTest, GlyphsWithoutARoomyImageAreNotDrawn) {
  FontAtlas* atlas = ttfAtlas(40);
  ASSERT_NE(atlas, nullptr);
  ASSERT_TRUE(atlas->addGlyphsFor(u" \u4E00A"));
  LetterDefinition space, missing, a;
  ASSERT_TRUE(atlas->findLetter(u' ', space));
  EXPECT_TRUE(space.valid);
  EXPECT_GT(space.xAdvance, 0);
  EXPECT_EQ(space.width, 0);
  ASSERT_TRUE(atlas->findLetter(u'\u4E00', missing));
  EXPECT_FALSE(missing.valid);
  EXPECT_TRUE(atlas->findLetter(u'A', a) && a.valid);
  LetterDefinition unknown;
  unknown.valid = true;
  EXPECT_FALSE(atlas->findLetter(u'Z', unknown));
  EXPECT_FALSE(unknown.valid);
  FontAtlasRegistry::releaseAtlas(atlas);

  LogCapture log;
  FontAtlas* huge = ttfAtlas(900);
  ASSERT_NE(huge, nullptr);
  ASSERT_TRUE(huge->addGlyphsFor(u"W."));
  LetterDefinition w, dot;
  ASSERT_TRUE(huge->findLetter(u'W', w));
  EXPECT_FALSE(w.valid);
  EXPECT_TRUE(log.contains("larger than a font atlas page"));
  ASSERT_TRUE(huge->findLetter(u'.', dot));
  EXPECT_TRUE(dot.valid);
  EXPECT_EQ(dot.u, 0);
  FontAtlasRegistry::releaseAtlas(huge);
}

// Labels with the same font, size and outline share one atlas; each user holds one reference and the last
// one to give it back removes it. The key names the font, its size and the outline.
TEST_F(FontAtlasTest, RegistrySharesAtlasesByKey) {
  const std::string key = std::string(kGameFont) + "_DYNAMIC_40_outline_0";
  FontAtlas* first = ttfAtlas(40);
  FontAtlas* second = ttfAtlas(40);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(FontAtlasRegistry::find(key), first);
  EXPECT_EQ(first->getReferenceCount(), 2u);
  EXPECT_TRUE(FontAtlasRegistry::releaseAtlas(second));
  EXPECT_EQ(FontAtlasRegistry::find(key), first);
  EXPECT_TRUE(FontAtlasRegistry::releaseAtlas(first));
  EXPECT_EQ(FontAtlasRegistry::find(key), nullptr);
  EXPECT_FALSE(FontAtlasRegistry::releaseAtlas(nullptr));

  // An atlas the registry does not hold is neither released nor reported.
  FontFreeType* font = FontFreeType::create(kGameFont, 20, GlyphSet::DYNAMIC, nullptr, false, 0);
  ASSERT_NE(font, nullptr);
  FontAtlas* loose = font->createFontAtlas();
  EXPECT_FALSE(FontAtlasRegistry::releaseAtlas(loose));
  EXPECT_EQ(loose->getReferenceCount(), 1u);
  loose->release();

  struct Case {
    int size, outline;
    bool distanceField;
    float scale;
    std::string key;
  };
  const Case cases[] = {
      {30, 2, true, 1, "_DYNAMIC_30_outline_2"},  // an outline leaves no room for a distance field
      {30, 0, true, 1, "_DYNAMIC_df50_outline_0"},
      {30, 0, true, 2, "_DYNAMIC_df25_outline_0"},  // distance fields are always 50 pixels high
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    DirectorScale::set(c.scale);
    FontAtlas* atlas = ttfAtlas(c.size, c.outline, c.distanceField);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(FontAtlasRegistry::find(kGameFont + c.key), atlas);
    FontAtlasRegistry::releaseAtlas(atlas);
  }
  EXPECT_EQ(FontAtlasRegistry::makeKey("a.fnt", 0, GlyphSet::CUSTOM, false), "a.fnt_CUSTOM_0");
  EXPECT_EQ(FontAtlasRegistry::makeKey("f", 12, GlyphSet::NEHE, true), "f_NEHE_df12");
}

// A font that cannot be made gives no atlas and registers nothing: a missing file, a file that is no font,
// a size FreeType refuses.
TEST_F(FontAtlasTest, FontsThatCannotBeLoadedGiveNoAtlas) {
  const char* const fonts[] = {"fonts/no-such-font.ttf", "gold-small.png", kGameFont};
  const int sizes[] = {20, 20, 0};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(fonts[i]);
    TtfFontConfig config;
    config.fontFilePath = fonts[i];
    config.fontSize = sizes[i];
    EXPECT_EQ(FontAtlasRegistry::getTtfAtlas(config), nullptr);
    EXPECT_EQ(FontAtlasRegistry::find(
                  FontAtlasRegistry::makeKey(fonts[i], sizes[i], GlyphSet::DYNAMIC, false) + "_outline_0"),
              nullptr);
  }
}

// Fixed glyph sets are rendered when the atlas is made; a dynamic one waits for texts.
TEST_F(FontAtlasTest, FixedGlyphSetsArePreparedUpFront) {
  FontFreeType* font = FontFreeType::create(kGameFont, 16, GlyphSet::NEHE, nullptr, false, 0);
  ASSERT_NE(font, nullptr);
  FontAtlas* atlas = font->createFontAtlas();
  LetterDefinition tilde, space;
  EXPECT_TRUE(atlas->findLetter(u'~', tilde) && tilde.valid);
  EXPECT_TRUE(atlas->findLetter(u' ', space) && space.valid);
  EXPECT_FALSE(atlas->findLetter(u'\u00E9', space));
  atlas->release();

  font = FontFreeType::create(kGameFont, 16, GlyphSet::CUSTOM, "\xC3\xA9x", false, 0);
  ASSERT_NE(font, nullptr);
  atlas = font->createFontAtlas();
  LetterDefinition e;
  EXPECT_TRUE(atlas->findLetter(u'\u00E9', e) && e.valid);
  EXPECT_FALSE(atlas->findLetter(u'y', e));
  atlas->release();
}

// Kerning of a pair lands on its second character, in whole pixels.
TEST_F(FontAtlasTest, KerningIsStoredAtThePairsSecondCharacter) {
  FontFreeType* font = FontFreeType::create(kKerningFont, 40, GlyphSet::DYNAMIC, nullptr, false, 0);
  ASSERT_NE(font, nullptr);
  std::vector<int32_t> kernings;
  font->getKerningsForText(u"AVA", kernings);
  ASSERT_EQ(kernings.size(), 3u);
  EXPECT_EQ(kernings[0], 0);
  EXPECT_LT(kernings[1], 0);
  EXPECT_EQ(kernings[1], font->getHorizontalKerning(u'A', u'V'));
  EXPECT_EQ(kernings[2], font->getHorizontalKerning(u'V', u'A'));
  EXPECT_EQ(font->getHorizontalKerning(u'A', u'\u4E00'), 0);
  font->getKerningsForText(u"", kernings);
  EXPECT_TRUE(kernings.empty());
  font->release();
}

// An outline widens every glyph by the outline on both sides (in pixels, so twice at content scale 2) and
// pages hold two bytes per pixel: outline coverage, then glyph coverage.
TEST_F(FontAtlasTest, OutlinedGlyphsCarryTheirOutlineInASecondChannel) {
  DirectorScale::set(2);
  FontFreeType* plain = FontFreeType::create(kGameFont, 20, GlyphSet::DYNAMIC, nullptr, false, 0);
  FontFreeType* outlined = FontFreeType::create(kGameFont, 20, GlyphSet::DYNAMIC, nullptr, false, 1);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(outlined, nullptr);
  GlyphBitmap a, b;
  ASSERT_TRUE(plain->getGlyphBitmap(u'O', a));
  ASSERT_TRUE(outlined->getGlyphBitmap(u'O', b));
  EXPECT_EQ(b.xAdvance, a.xAdvance + 4);
  EXPECT_EQ(b.bytesPerPixel, 2);
  EXPECT_GE(b.width, a.width + 2);
  // The ring of the outline lies outside the glyph: the middle row starts with pixels of outline only.
  const uint8_t* middle = &b.pixels[static_cast<size_t>(b.height / 2) * b.width * 2];
  int outlineOnly = 0;
  for (int x = 0; x < 4; ++x) outlineOnly += (middle[2 * x] > 200 && middle[2 * x + 1] == 0) ? 1 : 0;
  EXPECT_GT(outlineOnly, 0);

  FontAtlas* atlas = outlined->createFontAtlas();
  EXPECT_EQ(atlas->getPageTexture(0)->getPixelFormat(), PixelFormat::AI88);
  EXPECT_EQ(atlas->getLineHeight(), plain->getMaxHeight() + 4);
  atlas->release();
  plain->release();
}

// Whatever FreeType hands over (rows padded, rows stored bottom first, embedded one-bit bitmaps), a glyph
// image becomes tight 8-bit coverage rows, top first.
TEST_F(FontAtlasTest, GlyphBitmapsOfAnyLayoutBecomeCoverageRows) {
  struct Case {
    const char* name;
    unsigned char pixelMode;
    int pitch;
    std::vector<unsigned char> buffer;
  };
  const std::vector<uint8_t> expected = {10, 20, 255, 0, 128, 30};
  const Case cases[] = {
      {"padded rows", FT_PIXEL_MODE_GRAY, 4, {10, 20, 255, 99, 0, 128, 30, 99}},
      {"rows bottom first", FT_PIXEL_MODE_GRAY, -4, {0, 128, 30, 99, 10, 20, 255, 99}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> buffer = c.buffer;
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.width = 3;
    bitmap.rows = 2;
    bitmap.pitch = c.pitch;
    bitmap.buffer = buffer.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = c.pixelMode;
    GlyphBitmap out;
    ASSERT_TRUE(FontFreeType::copyCoverage(bitmap, out));
    EXPECT_EQ(out.width, 3);
    EXPECT_EQ(out.height, 2);
    EXPECT_EQ(out.pixels, expected);
  }

  unsigned char mono[] = {0xA0, 0x40};  // 1 0 1 / 0 1 0
  FT_Bitmap bitmap;
  FT_Bitmap_Init(&bitmap);
  bitmap.width = 3;
  bitmap.rows = 2;
  bitmap.pitch = 1;
  bitmap.buffer = mono;
  bitmap.num_grays = 2;
  bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
  GlyphBitmap out;
  ASSERT_TRUE(FontFreeType::copyCoverage(bitmap, out));
  EXPECT_EQ(out.pixels, (std::vector<uint8_t>{255, 0, 255, 0, 255, 0}));

  bitmap.rows = 0;
  EXPECT_FALSE(FontFreeType::copyCoverage(bitmap, out));
  EXPECT_TRUE(out.pixels.empty());
}

// A distance field of a w x h image is (w + 6) x (h + 6), the image centred in it; 128 is the edge, and
// each pixel of distance is 16 levels (inside up, outside down).
TEST_F(FontAtlasTest, DistanceFieldsSpreadThreePixelsAroundTheImage) {
  std::vector<uint8_t> block(10 * 12, 255);
  const std::vector<uint8_t> field = makeDistanceField(block.data(), 10, 12, 3);
  ASSERT_EQ(field.size(), 16u * 18u);
  auto at = [&](int x, int y) { return static_cast<int>(field[static_cast<size_t>(y * 16 + x)]); };
  // Pixel centres 2.5 pixels outside the block's edge, on every side.
  EXPECT_EQ(at(0, 9), 128 - 40);
  EXPECT_EQ(at(15, 9), 128 - 40);
  EXPECT_EQ(at(8, 0), 128 - 40);
  EXPECT_EQ(at(8, 17), 128 - 40);
  // 4.5 pixels inside from the nearest (left) edge.
  EXPECT_EQ(at(7, 9), 128 + 72);
  // Just inside and just outside the edge.
  EXPECT_GT(at(3, 9), 128);
  EXPECT_LT(at(2, 9), 128);
  EXPECT_TRUE(makeDistanceField(nullptr, 10, 12, 3).empty());
}

// The director's reset closes the FreeType library, but not under a font that still uses it.
TEST_F(FontAtlasTest, TheLibraryClosesWhenNoFontNeedsIt) {
  FontFreeType* font = FontFreeType::create(kGameFont, 20, GlyphSet::DYNAMIC, nullptr, false, 0);
  ASSERT_NE(font, nullptr);
  FontFreeType::shutdownLibrary();
  EXPECT_TRUE(FontFreeType::isLibraryInitialized());
  GlyphBitmap bitmap;
  EXPECT_TRUE(font->getGlyphBitmap(u'A', bitmap));
  font->release();
  EXPECT_FALSE(FontFreeType::isLibraryInitialized());

  font = FontFreeType::create(kGameFont, 20, GlyphSet::DYNAMIC, nullptr, false, 0);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(FontFreeType::isLibraryInitialized());
  font->release();
}

}  // namespace
}  // namespace mirelo::test
