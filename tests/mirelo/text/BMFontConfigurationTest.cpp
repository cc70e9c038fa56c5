// The .fnt reader, text and binary: what each form yields, that both forms of one font agree, and that
// malformed lines and blocks are skipped or refused without reading past the bytes that are there.

#include "mirelo/text/BMFontConfiguration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "tests/mirelo/scene/SceneTestSupport.h"
#include "tests/mirelo/text/BitmapFontTestSupport.h"
#include "tests/support/TempFolder.h"

namespace mirelo::test {
namespace {

const std::string kFixtures = std::string(MIRELO_SOURCE_DIR) + "/tests/mirelo/text/fixtures/";

// Parses bytes from a heap block of exactly their size, so that AddressSanitizer sees any read past them
// (the text form in particular gets no terminating NUL).
struct Parsed {
  std::unique_ptr<BMFontConfiguration, void (*)(BMFontConfiguration*)> config{
      new BMFontConfiguration(), [](BMFontConfiguration* c) { c->release(); }};
  bool ok = false;
};

std::unique_ptr<Parsed> parse(const std::string& bytes, const std::string& fntFile = "/fonts/test.fnt") {
  auto parsed = std::make_unique<Parsed>();
  std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.size() ? bytes.size() : 1]);
  std::memcpy(exact.get(), bytes.data(), bytes.size());
  parsed->ok = parsed->config->parseData(exact.get(), bytes.size(), fntFile) != nullptr;
  return parsed;
}

const std::string kCharA = "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5";
const std::string kCharB = "char id=66 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5";

// The line filled with trailing spaces to a length.
std::string padded(const std::string& line, size_t length) {
  return line + std::string(length - line.size(), ' ');
}

const char* kTextFont =
    "info face=\"Test\" size=20 bold=0 padding=1,2,3,4 spacing=0,0\n"
    "common lineHeight=24 base=18 scaleW=64 scaleH=64 pages=1 packed=0\n"
    "page id=0 file=\"glyphs.png\"\n"
    "chars count=3\n"
    "char id=65 x=0 y=1 width=10 height=12 xoffset=-1 yoffset=3 xadvance=9 page=0 chnl=15\n"
    "char id=86   x=10.5  y=0  width=11 height=12 xoffset=0 yoffset=3 xadvance=10 page=0 chnl=15\r\n"
    "kernings count=1\n"
    "kerning first=65 second=86 amount=-3\n"
    "char id=87 x=30 y=0 width=14 height=12 xoffset=0 yoffset=3 xadvance=13 page=0 chnl=15";

TEST(BMFontText, ReadsEveryKindOfLine) {
  auto parsed = parse(kTextFont);
  ASSERT_TRUE(parsed->ok);
  const BMFontConfiguration& config = *parsed->config;
  EXPECT_EQ(config.getCommonHeight(), 24);
  const BMFontPadding& padding = config.getPadding();
  EXPECT_EQ(padding.top, 1);
  EXPECT_EQ(padding.right, 2);
  EXPECT_EQ(padding.bottom, 3);
  EXPECT_EQ(padding.left, 4);
  EXPECT_EQ(config.getAtlasName(), "/fonts/glyphs.png");

  // The last char line has no line feed and defines nothing.
  EXPECT_EQ(*config.getCharacterSet(), (std::set<uint32_t>{65, 86}));
  const auto definitions = config.getDefinitions();
  ASSERT_EQ(definitions.size(), 2u);
  EXPECT_EQ(definitions[0].charID, 65u);
  EXPECT_TRUE(definitions[0].rect.equals(Rect(0, 1, 10, 12)));
  EXPECT_EQ(definitions[0].xOffset, -1);
  EXPECT_EQ(definitions[0].yOffset, 3);
  EXPECT_EQ(definitions[0].xAdvance, 9);
  EXPECT_TRUE(definitions[1].rect.equals(Rect(10.5f, 0, 11, 12)));
  EXPECT_EQ(config.getKerning('A', 'V'), -3);
  EXPECT_EQ(config.getKerning('V', 'A'), 0);
}

// Each line is malformed in one way; it is skipped with a log line and the good line after it still counts.
TEST(BMFontText, SkipsMalformedLinesAndKeepsTheRest) {
  struct Case {
    const char* label;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"char without xadvance", "char id=66 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0"},
      {"char with a word for a number",
       "char id=66 x=zero y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5"},
      {"char with a negative width", "char id=66 x=0 y=0 width=-4 height=4 xoffset=0 yoffset=0 xadvance=5"},
      {"char with nan", "char id=66 x=nan y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5"},
      {"char advance past 16 bits", "char id=66 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=40000"},
      {"char with a negative id", "char id=-1 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5"},
      {"kerning without amount", "kerning first=66 second=67"},
      {"common without pages", "common lineHeight=30 base=18 scaleW=64 scaleH=64"},
      {"common with a negative line height", "common lineHeight=-30 base=18 scaleW=64 scaleH=64 pages=1"},
      {"info with three paddings", "info face=\"T\" padding=1,2,3 spacing=0,0"},
      {"page with one quote", "page id=0 file=\"other.png"},
      {"page climbing out of its folder", "page id=0 file=\"../../etc/other.png\""},
      {"page with an absolute name", "page id=0 file=\"/etc/other.png\""},
      {"page with an empty name", "page id=0 file=\"\""},
      {"line of 512 bytes", padded(kCharB, 512)},
  };
  const std::string before =
      "common lineHeight=24 base=18 scaleW=64 scaleH=64 pages=1\npage id=0 file=\"glyphs.png\"\n";
  const std::string after =
      "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5\nkerning first=65 second=65 "
      "amount=2\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing::LogCapture log;
    auto parsed = parse(before + c.line + "\n" + after);
    ASSERT_TRUE(parsed->ok);
    EXPECT_EQ(*parsed->config->getCharacterSet(), (std::set<uint32_t>{65}));
    EXPECT_EQ(parsed->config->getKerning(66, 67), 0);
    EXPECT_EQ(parsed->config->getKerning(65, 65), 2);
    EXPECT_EQ(parsed->config->getCommonHeight(), 24);
    EXPECT_EQ(parsed->config->getAtlasName(), "/fonts/glyphs.png");
    EXPECT_EQ(parsed->config->getPadding().left, 0);
    EXPECT_TRUE(log.contains("Bitmap font /fonts/test.fnt"));
  }
}

TEST(BMFontText, LineLengthLimitIsInclusiveOf511Bytes) {
  auto fits = parse(padded(kCharB, 511) + "\n");
  auto tooLong = parse(padded(kCharB, 512) + "\n");
  ASSERT_TRUE(fits->ok);
  ASSERT_TRUE(tooLong->ok);
  EXPECT_EQ(fits->config->getDefinitionCount(), 1u);
  EXPECT_EQ(tooLong->config->getDefinitionCount(), 0u);
}

// Keys are whole words in any order: "x=" inside "index=" is not the x, and a file that lists x after the
// size reads the same as one in the usual order.
TEST(BMFontText, KeysAreMatchedAsWholeWordsInAnyOrder) {
  auto parsed = parse(
      "char id=70 index=99 char=\"F\" width=5 height=6 xoffset=1 yoffset=2 xadvance=7 chnl=15 x=11 y=12 "
      "page=0\n");
  ASSERT_TRUE(parsed->ok);
  const BMFontCharDefinition* f = parsed->config->findDefinition(70);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->rect.equals(Rect(11, 12, 5, 6)));
  EXPECT_EQ(f->xAdvance, 7);
}

TEST(BMFontText, TextEndsAtANulByteAndAnEmptyFileIsRefused) {
  auto withNul = parse(kCharA + "\n" + '\0' + kCharB + "\n");
  ASSERT_TRUE(withNul->ok);
  EXPECT_EQ(*withNul->config->getCharacterSet(), (std::set<uint32_t>{65}));

  testing::LogCapture log;
  EXPECT_FALSE(parse("")->ok);
  EXPECT_FALSE(parse(std::string("\0char", 5))->ok);
  // Not a font at all, but text: it parses, to nothing.
  auto notAFont = parse("BM\n");
  ASSERT_TRUE(notAFont->ok);
  EXPECT_TRUE(notAFont->config->getCharacterSet()->empty());
}

TEST(BMFontText, ARepeatedIdKeepsItsPlaceAndTakesTheLaterDefinition) {
  auto parsed = parse(
      "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5\n"
      "char id=66 x=4 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5\n"
      "char id=65 x=8 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=6\n");
  ASSERT_TRUE(parsed->ok);
  const auto definitions = parsed->config->getDefinitions();
  ASSERT_EQ(definitions.size(), 2u);
  EXPECT_EQ(definitions[0].charID, 65u);
  EXPECT_EQ(definitions[0].xAdvance, 6);
  EXPECT_EQ(definitions[0].rect.origin.x, 8);
}

TEST(BMFontBinary, ReadsBlocksAndSkipsUnknownOnes) {
  const std::string bytes = BinaryFnt()
                                .info(1, 2, 3, 4)
                                .common(24)
                                .block(9, {1, 2, 3})  // an unknown block type
                                .page("glyphs.png")
                                .chars({{65, 0, 1, 10, 12, -1, 3, 9}, {86, 10, 0, 11, 12, 0, 3, 10}})
                                .kernings({{65, 86, -3}, {86, 65, 2}})
                                .str();
  auto parsed = parse(bytes);
  ASSERT_TRUE(parsed->ok);
  const BMFontConfiguration& config = *parsed->config;
  EXPECT_EQ(config.getCommonHeight(), 24);
  EXPECT_EQ(config.getPadding().top, 1);
  EXPECT_EQ(config.getPadding().right, 2);
  EXPECT_EQ(config.getPadding().bottom, 3);
  EXPECT_EQ(config.getPadding().left, 4);
  EXPECT_EQ(config.getAtlasName(), "/fonts/glyphs.png");
  ASSERT_EQ(config.getDefinitionCount(), 2u);
  EXPECT_TRUE(config.findDefinition(65)->rect.equals(Rect(0, 1, 10, 12)));
  EXPECT_EQ(config.findDefinition(65)->xOffset, -1);
  // A kerning block of 20 bytes holds two pairs.
  EXPECT_EQ(config.getKernings().size(), 2u);
  EXPECT_EQ(config.getKerning('A', 'V'), -3);
  EXPECT_EQ(config.getKerning('V', 'A'), 2);
}

TEST(BMFontBinary, PartialRecordsAreIgnoredAndAHeaderAloneIsAnEmptyFont) {
  std::vector<uint8_t> chars = BinaryFnt().chars({{65, 0, 0, 4, 4, 0, 0, 5}}).bytes();
  std::vector<uint8_t> body(chars.begin() + 9, chars.end());
  body.resize(body.size() + 19, 0);  // a 19-byte tail is not a record
  auto parsed = parse(BinaryFnt().block(4, body).block(5, std::vector<uint8_t>(9, 0)).str());
  ASSERT_TRUE(parsed->ok);
  EXPECT_EQ(*parsed->config->getCharacterSet(), (std::set<uint32_t>{65}));
  EXPECT_FALSE(parsed->config->hasKernings());

  auto headerOnly = parse("BMF\3");
  ASSERT_TRUE(headerOnly->ok);
  EXPECT_TRUE(headerOnly->config->getCharacterSet()->empty());
}

// A block that runs past the end of the file, its header included, ends the reading with a log line; the
// blocks before it stand. The exact-size buffer lets AddressSanitizer catch any read past the file.
TEST(BMFontBinary, ABlockRunningPastTheEndEndsTheReading) {
  struct Case {
    const char* label;
    std::vector<uint8_t> tail;
  };
  auto lyingSize = [](uint32_t size) {
    std::vector<uint8_t> tail = {4};  // a chars block whose size is wrong
    for (int shift : {0, 8, 16, 24}) tail.push_back(static_cast<uint8_t>(size >> shift));
    tail.insert(tail.end(), {1, 2, 3});
    return tail;
  };
  const std::vector<Case> cases = {
      {"a block header cut after 4 bytes", {4, 20, 0, 0}},
      {"one stray byte", {2}},
      {"a block longer than the file", lyingSize(20)},
      {"a block size that overflows an offset", lyingSize(0xffffffffu)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing::LogCapture log;
    auto parsed = parse(BinaryFnt().common(24).chars({{65, 0, 0, 4, 4, 0, 0, 5}}).raw(c.tail).str());
    ASSERT_TRUE(parsed->ok);
    EXPECT_EQ(parsed->config->getCommonHeight(), 24);
    EXPECT_EQ(*parsed->config->getCharacterSet(), (std::set<uint32_t>{65}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("reading ends there"), std::string::npos) << log.lines()[0];
  }
}

// Each file breaks a block's own size or names an unusable page; the load is refused with a log line.
TEST(BMFontBinary, RefusesBlocksThatDoNotFitTheirBytes) {
  struct Case {
    const char* label;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"only the signature", "BMF"},
      {"an info block too short for the padding", BinaryFnt().block(1, std::vector<uint8_t>(10, 7)).str()},
      {"a common block of one byte", BinaryFnt().block(2, {42}).str()},
      {"a page name without a terminator", BinaryFnt().block(3, {'a', '.', 'p', 'n', 'g'}).str()},
      {"a page name climbing out", BinaryFnt().page("../secret.png").str()},
      {"an empty page name", BinaryFnt().page("").str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing::LogCapture log;
    EXPECT_FALSE(parse(c.bytes)->ok);
    EXPECT_FALSE(log.lines().empty());
  }
}

// The fixture was written by an independent generator in text form and turned into the binary form by
// other independent tools: both must give the same definitions, in the same order, and the same kernings.
TEST(BMFontForms, TextAndBinaryOfOneFontAgree) {
  AutoreleasePool pool("bmfont forms");
  BMFontConfiguration* text = BMFontConfiguration::create(kFixtures + "heavy.fnt");
  BMFontConfiguration* binary = BMFontConfiguration::create(kFixtures + "heavy-binary.fnt");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(binary, nullptr);

  const auto textDefinitions = text->getDefinitions();
  const auto binaryDefinitions = binary->getDefinitions();
  ASSERT_EQ(textDefinitions.size(), 7u);
  ASSERT_EQ(textDefinitions.size(), binaryDefinitions.size());
  for (size_t i = 0; i < textDefinitions.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(textDefinitions[i].charID, binaryDefinitions[i].charID);
    EXPECT_TRUE(textDefinitions[i].rect.equals(binaryDefinitions[i].rect));
    EXPECT_EQ(textDefinitions[i].xOffset, binaryDefinitions[i].xOffset);
    EXPECT_EQ(textDefinitions[i].yOffset, binaryDefinitions[i].yOffset);
    EXPECT_EQ(textDefinitions[i].xAdvance, binaryDefinitions[i].xAdvance);
  }
  EXPECT_EQ(text->getKernings(), binary->getKernings());
  EXPECT_EQ(text->getKerning('T', 'o'), -3);
  EXPECT_EQ(text->getCommonHeight(), binary->getCommonHeight());
  EXPECT_EQ(text->getAtlasName(), binary->getAtlasName());
  EXPECT_EQ(text->getAtlasName(), kFixtures + "heavy.png");
  EXPECT_EQ(text->getPadding().left, binary->getPadding().left);
  EXPECT_EQ(text->getPadding().top, binary->getPadding().top);
}

TEST(BMFontCache, LoadsOncePerPathAndForgetsMissingFiles) {
  AutoreleasePool pool("bmfont cache");
  support::TempFolder folder;
  const std::string path = folder.write("a.fnt", "common lineHeight=9 base=7 scaleW=8 scaleH=8 pages=1\n");
  BMFontConfiguration* first = BMFontConfiguration::getOrLoad(path);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(BMFontConfiguration::getOrLoad(path), first);

  testing::LogCapture log;
  EXPECT_EQ(BMFontConfiguration::getOrLoad(folder.file("missing.fnt")), nullptr);
  EXPECT_EQ(BMFontConfiguration::getOrLoad(folder.write("empty.fnt", "")), nullptr);

  // After a purge the file is read again.
  folder.write("a.fnt", "common lineHeight=11 base=7 scaleW=8 scaleH=8 pages=1\n");
  BMFontConfiguration::purgeCache();
  BMFontConfiguration* second = BMFontConfiguration::getOrLoad(path);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getCommonHeight(), 11);
  BMFontConfiguration::purgeCache();
}

}  // namespace
}  // namespace mirelo::test
