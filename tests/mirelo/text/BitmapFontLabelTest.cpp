// Bitmap fonts and char maps as label fonts: the fonts' atlases and kernings, the registry's lookups for
// them, and labels of both types laid out and drawn on headless GL.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioskit/Bitmap.h"
#include "mirelo/render/TextureAtlas.h"
#include "mirelo/render/TextureCache.h"
#include "mirelo/text/BMFontConfiguration.h"
#include "mirelo/text/FontAtlas.h"
#include "mirelo/text/FontAtlasRegistry.h"
#include "mirelo/text/FontCharMap.h"
#include "mirelo/text/FontFNT.h"
#include "mirelo/text/Label.h"
#include "tests/mirelo/scene/SceneTestSupport.h"
#include "tests/mirelo/text/TextTestSupport.h"
#include "tests/support/TempFolder.h"

namespace mirelo::test {
namespace {

const std::string kFixtures = std::string(MIRELO_SOURCE_DIR) + "/tests/mirelo/text/fixtures/";

// The property-list entries of the cell map below.
const std::string kCellMapEntries =
    "<key>textureFilename</key><string>cells.png</string><key>itemWidth</key><integer>12</integer>"
    "<key>itemHeight</key><integer>32</integer><key>firstChar</key><integer>46</integer>";

// A map of 10 x 2 cells of 12 x 32 pixels from '.', each cell one opaque colour.
RGBA cellColour(int column, int row) {
  return {static_cast<uint8_t>(20 * column + 10), static_cast<uint8_t>(100 * row + 50), 200, 255};
}

class BitmapFontLabelTest : public TextGLTest {
 protected:
  void TearDown() override {
    DirectorScale::set(1);
    FontFNT::purgeConfigCache();
    TextGLTest::TearDown();
  }

  // The cell map as a PNG in the folder; returns its path.
  std::string writeCellMap(const std::string& name = "cells.png") {
    ioskit::Bitmap map(120, 64);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 120; ++x) {
        const RGBA c = cellColour(x / 12, y / 32);
        map.setPixel(x, y, {c.r, c.g, c.b, c.a});
      }
    }
    const std::string path = folder_.file(name);
    folder_.write(name, "");
    EXPECT_TRUE(map.writePNG(path));
    return path;
  }

  std::string writeCharMapPlist(const std::string& name, const std::string& entries) {
    return folder_.write(name,
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<plist version=\"1.0\"><dict>" +
                             entries + "</dict></plist>\n");
  }

  // A label at the origin, anchored at its bottom left.
  static Label* label() {
    Label* label = Label::create();
    label->setAnchorPoint(Vec2(0, 0));
    return label;
  }

  support::TempFolder folder_;
};

// The fixture font was written by an independent generator; in both forms a label lays "AVTo" out with the
// kerning the file gives, applied at the second letter of each pair (A then V: -1, T then o: -3).
TEST_F(BitmapFontLabelTest, AFontFromAnotherToolLaysOutAWordWithItsKerning) {
  for (const char* file : {"heavy.fnt", "heavy-binary.fnt"}) {
    SCOPED_TRACE(file);
    Label* text = label();
    ASSERT_TRUE(text->setBitmapFontFile(kFixtures + file));
    EXPECT_EQ(text->getLabelType(), LabelType::BMFONT);
    text->setString("AVTo");
    const Size size = text->getContentSize();
    EXPECT_EQ(text->getKernings(), (std::vector<int32_t>{0, -1, 0, -3}));
    // pen x + x offset + kerning: A 0 - 1; V 22 - 1 - 1; T 42; o 62 - 3; y from the line top (42) less the
    // y offset.
    const std::vector<Vec2> expected = {{-1, 30}, {20, 30}, {42, 30}, {59, 24}};
    ASSERT_EQ(text->getLetterCount(), 4);
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_TRUE(text->getLetters()[i].position.equals(expected[i])) << i;
    }
    // The last advance (18) and kerning end the line at 77.
    EXPECT_TRUE(size.equals(Size(77, 42)));
    render(text);
  }
}

TEST_F(BitmapFontLabelTest, KerningIsStoredAtThePairsSecondCharacter) {
  const std::string fnt =
      folder_.write("k.fnt",
                    "common lineHeight=10 base=8 scaleW=120 scaleH=64 pages=1\npage id=0 file=\"cells.png\"\n"
                    "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8\n"
                    "char id=86 x=8 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8\n"
                    "kerning first=65 second=86 amount=-3\n");
  writeCellMap();
  FontFNT* font = FontFNT::create(fnt);
  ASSERT_NE(font, nullptr);
  std::vector<int32_t> kernings;
  font->getKerningsForText(u"AV", kernings);
  EXPECT_EQ(kernings, (std::vector<int32_t>{0, -3}));
  font->getKerningsForText(u"VAV", kernings);
  EXPECT_EQ(kernings, (std::vector<int32_t>{0, 0, -3}));
  font->getKerningsForText(u"", kernings);
  EXPECT_TRUE(kernings.empty());
}

TEST_F(BitmapFontLabelTest, AtlasLettersComeFromTheFileWithTheImageOffset) {
  const std::string fnt = folder_.write(
      "o.fnt",
      "common lineHeight=40 base=30 scaleW=120 scaleH=64 pages=1\npage id=0 file=\"cells.png\"\n"
      "char id=65 x=12 y=32 width=10 height=20 xoffset=-2 yoffset=5 xadvance=11\n"
      "char id=66 x=24 y=0 width=10 height=20 xoffset=0 yoffset=0 xadvance=11\n"
      "char id=65601 x=36 y=0 width=10 height=20 xoffset=0 yoffset=0 xadvance=11\n");  // 0x10041
  writeCellMap();
  FontFNT* font = FontFNT::create(fnt, Vec2(4, 6));
  ASSERT_NE(font, nullptr);
  FontAtlas* atlas = font->createFontAtlas();
  ASSERT_NE(atlas, nullptr);
  EXPECT_FLOAT_EQ(atlas->getLineHeight(), 40);
  LetterDefinition a;
  ASSERT_TRUE(atlas->findLetter(u'A', a));
  // An id beyond 16 bits does not take over 'A'.
  EXPECT_FLOAT_EQ(a.u, 16);
  EXPECT_FLOAT_EQ(a.v, 38);
  EXPECT_FLOAT_EQ(a.width, 10);
  EXPECT_FLOAT_EQ(a.height, 20);
  EXPECT_FLOAT_EQ(a.offsetX, -2);
  EXPECT_FLOAT_EQ(a.offsetY, 5);
  EXPECT_EQ(a.xAdvance, 11);
  EXPECT_TRUE(a.valid);
  EXPECT_NE(atlas->getPageTexture(0), nullptr);
  atlas->release();
}

// Files that give no usable font: the registry gives no atlas, registers nothing, and a second lookup
// fails the same way instead of handing out what the first left behind.
TEST_F(BitmapFontLabelTest, UnusableFontFilesGiveNoAtlas) {
  writeCellMap();
  struct Case {
    const char* label;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"no characters",
       "common lineHeight=10 base=8 scaleW=8 scaleH=8 pages=1\npage id=0 file=\"cells.png\"\n"},
      {"no line height",
       "page id=0 file=\"cells.png\"\nchar id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8\n"},
      {"an image that is not there",
       "common lineHeight=10 base=8 scaleW=8 scaleH=8 pages=1\npage id=0 file=\"gone.png\"\n"
       "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8\n"},
      {"no page",
       "common lineHeight=10 base=8 scaleW=8 scaleH=8 pages=1\n"
       "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8\n"},
      {"an empty file", ""},
  };
  testing::LogCapture log;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = folder_.write("bad" + std::to_string(n++) + ".fnt", c.body);
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_EQ(FontAtlasRegistry::getFntAtlas(path), nullptr);
      EXPECT_EQ(FontAtlasRegistry::find(FontAtlasRegistry::makeKey(path, 0, GlyphSet::CUSTOM, false)),
                nullptr);
    }
  }
  EXPECT_EQ(FontAtlasRegistry::getFntAtlas(folder_.file("missing.fnt")), nullptr);
}

TEST_F(BitmapFontLabelTest, OneAtlasPerFontFileWhateverTheImageOffset) {
  FontAtlas* first = FontAtlasRegistry::getFntAtlas(kFixtures + "heavy.fnt", Vec2(0, 0));
  ASSERT_NE(first, nullptr);
  FontAtlas* second = FontAtlasRegistry::getFntAtlas(kFixtures + "heavy.fnt", Vec2(3, 3));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->getReferenceCount(), 2u);
  const std::string key = kFixtures + "heavy.fnt_CUSTOM_0";
  EXPECT_EQ(FontAtlasRegistry::find(key), first);
  EXPECT_TRUE(FontAtlasRegistry::releaseAtlas(second));
  EXPECT_EQ(FontAtlasRegistry::find(key), first);
  EXPECT_TRUE(FontAtlasRegistry::releaseAtlas(first));
  EXPECT_EQ(FontAtlasRegistry::find(key), nullptr);
}

// Configurations stay cached until the director's reset purges them; a file changed since is read anew.
TEST_F(BitmapFontLabelTest, TheDirectorsResetForgetsLoadedFontFiles) {
  const std::string path = folder_.write("r.fnt", "common lineHeight=9 base=7 scaleW=8 scaleH=8 pages=1\n");
  ASSERT_EQ(BMFontConfiguration::getOrLoad(path)->getCommonHeight(), 9);
  folder_.write("r.fnt", "common lineHeight=11 base=7 scaleW=8 scaleH=8 pages=1\n");
  EXPECT_EQ(BMFontConfiguration::getOrLoad(path)->getCommonHeight(), 9);
  Director::getInstance()->reset();
  EXPECT_EQ(BMFontConfiguration::getOrLoad(path)->getCommonHeight(), 11);
}

TEST_F(BitmapFontLabelTest, CharMapCellsFollowThePropertyList) {
  writeCellMap();
  const std::string plist =
      writeCharMapPlist("map.plist", kCellMapEntries + "<key>comment</key><string>ignored</string>");
  FontAtlas* atlas = FontAtlasRegistry::getCharMapAtlas(plist);
  ASSERT_NE(atlas, nullptr);
  EXPECT_FLOAT_EQ(atlas->getLineHeight(), 32);
  struct Cell {
    char16_t character;
    float u, v;
  };
  // 10 cells a row from '.': '8' is the first of the second row.
  for (const Cell& cell : {Cell{u'.', 0, 0}, Cell{u'7', 108, 0}, Cell{u'8', 0, 32}, Cell{u'9', 12, 32}}) {
    LetterDefinition letter;
    ASSERT_TRUE(atlas->findLetter(cell.character, letter)) << static_cast<char>(cell.character);
    EXPECT_FLOAT_EQ(letter.u, cell.u);
    EXPECT_FLOAT_EQ(letter.v, cell.v);
    EXPECT_FLOAT_EQ(letter.width, 12);
    EXPECT_EQ(letter.xAdvance, 12);
  }
  LetterDefinition beyond;
  EXPECT_FALSE(atlas->findLetter(u'-', beyond));
  EXPECT_FALSE(atlas->findLetter(static_cast<char16_t>(u'.' + 20), beyond));
  FontAtlasRegistry::releaseAtlas(atlas);

  // At content scale 2 the pixel sizes of the list become half as many points; the advance stays in pixels.
  DirectorScale::set(2);
  FontCharMap* font = FontCharMap::createFromPlist(plist);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->getItemWidth(), 6);
  FontAtlas* scaled = font->createFontAtlas();
  LetterDefinition dot;
  ASSERT_TRUE(scaled->findLetter(u'.', dot));
  EXPECT_FLOAT_EQ(dot.width, 6);
  EXPECT_EQ(dot.xAdvance, 12);
  scaled->release();
}

TEST_F(BitmapFontLabelTest, UnusableCharMapsGiveNoAtlas) {
  writeCellMap();
  struct Case {
    const char* label;
    std::string entries;
  };
  const std::string image = "<key>textureFilename</key><string>cells.png</string>";
  const std::string sizes =
      "<key>itemWidth</key><integer>12</integer><key>itemHeight</key><integer>32</integer>";
  const std::vector<Case> cases = {
      {"cells of width 0",
       image + "<key>itemWidth</key><integer>0</integer><key>itemHeight</key><integer>32</integer>"},
      {"cells of no height", image + "<key>itemWidth</key><integer>12</integer>"},
      {"negative cells",
       image + "<key>itemWidth</key><integer>-12</integer><key>itemHeight</key><integer>32</integer>"},
      {"no image name", sizes},
      {"an image name climbing out", "<key>textureFilename</key><string>../cells.png</string>" + sizes},
      {"an image that is not there", "<key>textureFilename</key><string>gone.png</string>" + sizes},
  };
  testing::LogCapture log;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string plist = writeCharMapPlist("bad" + std::to_string(n++) + ".plist", c.entries);
    EXPECT_EQ(FontAtlasRegistry::getCharMapAtlas(plist), nullptr);
    EXPECT_EQ(FontAtlasRegistry::find(FontAtlasRegistry::makeKey(plist, 0, GlyphSet::CUSTOM, false)),
              nullptr);
  }
  EXPECT_EQ(FontAtlasRegistry::getCharMapAtlas(folder_.file("missing.plist")), nullptr);

  const std::string cells = folder_.file("cells.png");
  EXPECT_EQ(FontAtlasRegistry::getCharMapAtlas(cells, 0, 32, '.'), nullptr);
  EXPECT_EQ(FontAtlasRegistry::getCharMapAtlas(cells, 12, 0, '.'), nullptr);
  EXPECT_EQ(FontAtlasRegistry::getCharMapAtlas(static_cast<Texture2D*>(nullptr), 12, 32, '.'), nullptr);
  // A cell of 1 point at content scale 2 is half a pixel in the list's terms: refused too.
  DirectorScale::set(2);
  EXPECT_EQ(
      FontCharMap::createFromPlist(writeCharMapPlist(
          "tiny.plist",
          image + "<key>itemWidth</key><integer>1</integer><key>itemHeight</key><integer>32</integer>")),
      nullptr);
}

// Two cell sizes of one long image path are two fonts: the name keys the atlas whole.
TEST_F(BitmapFontLabelTest, CharMapKeysKeepTheWholeImagePath) {
  const std::string path = writeCellMap(std::string(120, 'a') + "/" + std::string(120, 'b') + "/cells.png");
  ASSERT_GT(path.size(), 249u);
  FontAtlas* wide = FontAtlasRegistry::getCharMapAtlas(path, 12, 32, '.');
  FontAtlas* narrow = FontAtlasRegistry::getCharMapAtlas(path, 6, 32, '.');
  ASSERT_NE(wide, nullptr);
  ASSERT_NE(narrow, nullptr);
  EXPECT_NE(wide, narrow);
  FontAtlasRegistry::releaseAtlas(wide);
  FontAtlasRegistry::releaseAtlas(narrow);
}

// Char-map text through Label, from each char-map source: every letter shows its cell.
TEST_F(BitmapFontLabelTest, CharMapLabelsDrawTheirCells) {
  const std::string image = writeCellMap();
  const std::string plist = writeCharMapPlist("map.plist", kCellMapEntries);
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image);
  ASSERT_NE(texture, nullptr);
  const std::vector<std::function<bool(Label*)>> sources = {
      [&](Label* l) { return l->setCharMapPlist(plist); },
      [&](Label* l) { return l->setCharMapFile(image, 12, 32, '.'); },
      [&](Label* l) { return l->setCharMapTexture(texture, 12, 32, '.'); },
  };
  for (size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(i);
    Label* text = label();
    ASSERT_TRUE(sources[i](text));
    EXPECT_EQ(text->getLabelType(), LabelType::CHARMAP);
    text->setString("./89");
    render(text);
    EXPECT_TRUE(pixelNear(6, 16, cellColour(0, 0)));
    EXPECT_TRUE(pixelNear(18, 16, cellColour(1, 0)));
    EXPECT_TRUE(pixelNear(30, 16, cellColour(0, 1)));
    EXPECT_TRUE(pixelNear(42, 16, cellColour(1, 1)));
    EXPECT_TRUE(pixelNear(54, 16, {0, 0, 0, 255}));
  }
}

// A setter that succeeds after a system-font change keeps its atlas (the pending change would otherwise
// drop it at the next layout); one that fails leaves a plain system-font label with nothing of the old font
// drawn.
TEST_F(BitmapFontLabelTest, SettersWinOverPendingSystemFontChangesAndFailuresReset) {
  const std::string image = writeCellMap();
  const std::string plist = writeCharMapPlist("map.plist", kCellMapEntries);
  struct Source {
    const char* label;
    LabelType type;
    std::function<bool(Label*)> good;
    std::function<bool(Label*)> bad;
  };
  const std::vector<Source> sources = {
      {"bitmap font", LabelType::BMFONT,
       [](Label* l) { return l->setBitmapFontFile(kFixtures + "heavy.fnt"); },
       [&](Label* l) { return l->setBitmapFontFile(folder_.file("missing.fnt")); }},
      {"char-map plist", LabelType::CHARMAP, [&](Label* l) { return l->setCharMapPlist(plist); },
       [&](Label* l) { return l->setCharMapPlist(folder_.file("missing.plist")); }},
      {"char-map file", LabelType::CHARMAP, [&](Label* l) { return l->setCharMapFile(image, 12, 32, '.'); },
       [&](Label* l) { return l->setCharMapFile(image, 0, 32, '.'); }},
      {"char-map texture", LabelType::CHARMAP,
       [&](Label* l) {
         return l->setCharMapTexture(Director::getInstance()->getTextureCache()->addImage(image), 12, 32,
                                     '.');
       },
       [](Label* l) { return l->setCharMapTexture(nullptr, 12, 32, '.'); }},
  };
  testing::LogCapture log;
  for (const Source& source : sources) {
    SCOPED_TRACE(source.label);
    Label* text = label();
    text->setString("./89");
    text->setSystemFontName("Other");
    ASSERT_TRUE(source.good(text));
    text->getContentSize();
    EXPECT_EQ(text->getLabelType(), source.type);
    EXPECT_NE(text->getFontAtlas(), nullptr);
    EXPECT_EQ(text->getSystemFontSprite(), nullptr);

    ASSERT_TRUE(text->setCharMapFile(image, 12, 32, '.'));
    render(text);
    EXPECT_TRUE(pixelNear(6, 16, cellColour(0, 0)));
    EXPECT_FALSE(source.bad(text));
    EXPECT_EQ(text->getLabelType(), LabelType::STRING_TEXTURE);
    EXPECT_EQ(text->getFontAtlas(), nullptr);
    EXPECT_EQ(text->getSystemFontName(), "Helvetica");
    EXPECT_EQ(text->getTextureAtlas()->getTotalQuads(), 0);
    const ioskit::Bitmap picture = render(text);
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const auto p = picture.pixel(x, y);
        ASSERT_FALSE(p[2] == 200 && p[0] != p[1]) << "old cell colour at " << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace mirelo::test
