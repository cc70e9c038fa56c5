/*
 * Tests Device::rasterizeText and Device::measureTextBitmap against installed Liberation faces and
 * the fonts bundled with the application. Each fixture test points the font catalog at a fresh,
 * empty temporary folder in SetUp and clears that setting in TearDown. Raster gathers the returned
 * RGBA buffer with the out-arguments, which are preset so that a refused call that never writes
 * them can be detected. Helpers measure text with ioskit, shift a raster by whole pixels and
 * flatten it to bytes, so the placement tests compare whole rasters instead of searching for ink.
 * Cases cover bitmap size, vertical and horizontal placement, stroke drawing and margin, font-name
 * lookup and fallback, refused input, and byte lengths past the int range.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "ioskit/text/Font.h"
#include "ioskit/text/FontCatalog.h"
#include "ioskit/text/TextDrawing.h"
#include "mirelo/platform/Device.h"

namespace fs = std::filesystem;
using mirelo::Device;
using mirelo::SystemFontDefinition;

namespace {

struct Raster {
  mirelo::ByteBuffer pixels;
  // -7 is never a real size, so a test can tell that a refused call left width and height
  // unwritten.
  int width = -7;
  int height = -7;
  bool premultiplied = false;

  // Pixels are four bytes, row after row. The offset is computed in size_t so that large bitmaps
  // do not overflow int.
  const uint8_t* at(int x, int y) const {
    return pixels.getBytes() + (static_cast<size_t>(y) * width + x) * 4;
  }
  // Compares dimensions and bytes only; premultiplied is ignored.
  bool operator==(const Raster& o) const {
    return width == o.width && height == o.height && pixels.getSize() == o.pixels.getSize() &&
           std::memcmp(pixels.getBytes(), o.pixels.getBytes(), static_cast<size_t>(pixels.getSize())) == 0;
  }
};

// The bundle is an empty folder of the test's own, so that only installed faces answer.
class DeviceTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so pattern afterwards holds the created folder's path.
    // The ASSERT ends the test if creation fails.
    char pattern[] = "/tmp/devicetext-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    bundle_ = pattern;
    ioskit::FontCatalog::shared().setBundledFontFolder(bundle_);
  }
  void TearDown() override {
    ioskit::FontCatalog::shared().setBundledFontFolder("");
    fs::remove_all(bundle_);
  }

  static SystemFontDefinition definition(const char* font = "fonts/Liberation Sans.ttf", int size = 20) {
    SystemFontDefinition d;
    d.fontName = font;
    d.fontSize = size;
    return d;
  }
  // 0x11 is the value the placement tests below expect to draw at offset (0, 0).
  static Raster rasterize(const char* text, const SystemFontDefinition& d, int alignment = 0x11) {
    Raster r;
    r.pixels = Device::rasterizeText(text, d, alignment, r.width, r.height, r.premultiplied);
    return r;
  }
  static ioskit::Size measured(const char* text, int size = 20, const char* face = "Liberation Sans") {
    auto font = ioskit::Font::fontWithName(face, size);
    EXPECT_NE(font, nullptr);
    // Limits of 2147483647 let the line run unwrapped. A missing face yields an empty size after a
    // failed expectation rather than a null dereference.
    return font ? ioskit::measureText(text, {2147483647.0, 2147483647.0}, *font) : ioskit::Size{};
  }
  // The image moved right and down; what moves in from outside is transparent.
  static std::vector<uint8_t> shifted(const Raster& r, int dx, int dy) {
    // The output starts all zero, so rows and columns that move in from outside are transparent.
    // For example, dy = 60 blanks the top 60 rows and drops the source's bottom 60.
    std::vector<uint8_t> out(static_cast<size_t>(r.pixels.getSize()), 0);
    for (int y = 0; y < r.height; ++y) {
      for (int x = 0; x < r.width; ++x) {
        int sx = x - dx, sy = y - dy;
        if (sx < 0 || sy < 0 || sx >= r.width || sy >= r.height) continue;
        std::memcpy(&out[(static_cast<size_t>(y) * r.width + x) * 4], r.at(sx, sy), 4);
      }
    }
    return out;
  }
  static std::vector<uint8_t> bytes(const Raster& r) {
    return {r.pixels.getBytes(), r.pixels.getBytes() + r.pixels.getSize()};
  }

  std::string bundle_;
};

TEST_F(DeviceTextTest, BitmapSizeIsTheTextsOrTheBoxPlusTwiceTheRoundedStroke) {
  const ioskit::Size one = measured("Hello world");
  auto font = ioskit::Font::fontWithName("Liberation Sans", 20);
  ASSERT_NE(font, nullptr);
  const double wrappedWidth = ioskit::measureText("Hello world", {70, 2147483647.0}, *font).width;
  // Guarantees that a box 70 wide really forces a wrap, as the two-line case assumes.
  ASSERT_LT(wrappedWidth, 70);
  struct Case {
    const char* name;
    float boxWidth, boxHeight;
    bool stroke;
    float strokeSize;
    int width, height;
  };
  // The stroke size is rounded and added twice per axis: 2.5 rounds to 3, which adds 6, and 1 adds
  // 2. A fractional box is truncated. A narrow box wraps the text to two line heights, and a box
  // lower than the text still takes one line height.
  const Case cases[] = {
      {"text's size", 0, 0, false, 0, static_cast<int>(std::ceil(one.width)),
       static_cast<int>(std::ceil(one.height))},
      {"text's size with stroke 2.5", 0, 0, true, 2.5f, static_cast<int>(std::ceil(one.width)) + 6,
       static_cast<int>(std::ceil(one.height)) + 6},
      {"the box", 300, 100, false, 0, 300, 100},
      {"the box with stroke 1", 300, 100, true, 1, 302, 102},
      {"a fractional box is truncated", 300.9f, 100.5f, false, 0, 300, 100},
      {"box narrower than the text wraps it to two lines", 70, 0, false, 0, 70,
       static_cast<int>(std::ceil(2 * font->lineHeight()))},
      {"box lower than the text keeps the text's height", 300, 5, false, 0, 300,
       static_cast<int>(std::ceil(font->lineHeight()))},
      {"stroke switched off ignores its size", 0, 0, false, 9, static_cast<int>(std::ceil(one.width)),
       static_cast<int>(std::ceil(one.height))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SystemFontDefinition d = definition();
    d.dimensions = {c.boxWidth, c.boxHeight};
    d.strokeEnabled = c.stroke;
    d.strokeSize = c.strokeSize;
    Raster r = rasterize("Hello world", d);
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, c.height);
    // The buffer holds width × height × 4 bytes, computed in 64 bits.
    EXPECT_EQ(r.pixels.getSize(), static_cast<int64_t>(c.width) * c.height * 4);
    EXPECT_TRUE(r.premultiplied);
  }
}

TEST_F(DeviceTextTest, VerticalAlignmentMovesTheTextDownTheBox) {
  // At 34 points a line of Liberation Sans is 39.1 high: measured 40, so a box of 100 leaves 60.
  SystemFontDefinition d = definition("Liberation Sans", 34);
  // Anchors the arithmetic: a 40-pixel line in a 100-pixel box leaves 60 rows to place.
  ASSERT_EQ(std::ceil(measured("Ag", 34).height), 40);
  d.dimensions = {0, 100};
  Raster top = rasterize("Ag", d, 0x11);
  ASSERT_EQ(top.height, 100);
  struct Case {
    int alignment;
    int offset;
  };
  // Only top keeps the text at the top: centre halves the room, bottom and any other value take all of it.
  for (Case c : {Case{0x11, 0}, Case{0x21, 60}, Case{0x31, 30}, Case{0x01, 60}, Case{0x71, 60}}) {
    Raster r = rasterize("Ag", d, c.alignment);
    EXPECT_EQ(bytes(r), shifted(top, 0, c.offset)) << std::hex << c.alignment;
  }
  // An odd room is halved and truncated.
  d.dimensions = {0, 101};
  // A 101-pixel box leaves 61 spare rows, and centring moves the text by 30, not 31.
  Raster top101 = rasterize("Ag", d, 0x11);
  EXPECT_EQ(bytes(rasterize("Ag", d, 0x31)), shifted(top101, 0, 30));
}

TEST_F(DeviceTextTest, HorizontalAlignmentPlacesEachLineAcrossTheBitmap) {
  SystemFontDefinition d = definition();
  d.dimensions = {200, 0};
  const double w = measured("Hi").width;
  Raster left = rasterize("Hi", d, 0x11);
  ASSERT_EQ(left.width, 200);
  struct Case {
    int alignment;
    long dx;
  };
  // 0x12 moves the line by the rounded spare width 200 − w, and 0x13 by half of it. 0x10 and 0x1F
  // stay at the left edge.
  for (Case c : {Case{0x11, 0}, Case{0x12, std::lround(200 - w)}, Case{0x13, std::lround((200 - w) / 2)},
                 Case{0x10, 0}, Case{0x1F, 0}}) {
    EXPECT_EQ(bytes(rasterize("Hi", d, c.alignment)), shifted(left, static_cast<int>(c.dx), 0))
        << std::hex << c.alignment;
  }
}

TEST_F(DeviceTextTest, StrokeOutlinesUnderTheFillInItsOwnColour) {
  SystemFontDefinition d = definition("Liberation Sans", 40);
  d.fontFillColor = {255, 0, 0};
  Raster plain = rasterize("I", d);
  d.strokeEnabled = true;
  d.strokeSize = 4;
  d.strokeColor = {0, 0, 255};
  d.strokeAlpha = 255;
  Raster stroked = rasterize("I", d);
  // A stroke of 4 adds a margin of 4 on each side, so each axis grows by 8.
  ASSERT_EQ(stroked.width, plain.width + 8);
  ASSERT_EQ(stroked.height, plain.height + 8);

  // The text moves into the stroke's margin; wherever the fill is solid it covers the stroke.
  int solid = 0;
  for (int y = 0; y < plain.height; ++y) {
    for (int x = 0; x < plain.width; ++x) {
      if (plain.at(x, y)[3] != 255) continue;
      const uint8_t* p = stroked.at(x + 4, y + 4);
      EXPECT_TRUE(p[0] == 255 && p[1] == 0 && p[2] == 0 && p[3] == 255) << x << "," << y;
      ++solid;
    }
  }
  EXPECT_GT(solid, 50);

  // Across the stem, half the stroke's width lies outside the fill: about 2 pixels of blue on each side.
  int row = 4 + plain.height / 2;
  double blueLeft = 0, blueRight = 0;
  int firstRed = -1;
  for (int x = 0; x < stroked.width; ++x) {
    const uint8_t* p = stroked.at(x, row);
    EXPECT_EQ(p[1], 0);
    if (p[0] == 255 && firstRed < 0) firstRed = x;
    if (p[2] > p[0]) (firstRed < 0 ? blueLeft : blueRight) += p[3] / 255.0;
  }
  ASSERT_GT(firstRed, 0);
  EXPECT_NEAR(blueLeft, 2, 0.75);
  EXPECT_NEAR(blueRight, 2, 0.75);

  // The stroke's alpha is its own, premultiplied into the colour.
  d.strokeAlpha = 128;
  Raster faint = rasterize("I", d);
  int faintBlue = 0;
  // Pure blue pixels must carry blue equal to alpha and alpha of at most 128, which shows the
  // stroke's own alpha premultiplied into its colour.
  for (int i = 0; i < faint.width * faint.height; ++i) {
    const uint8_t* p = faint.pixels.getBytes() + i * 4;
    if (p[2] > 0 && p[0] == 0) {
      EXPECT_LE(p[3], 128);
      EXPECT_EQ(p[2], p[3]);
      ++faintBlue;
    }
  }
  EXPECT_GT(faintBlue, 10);
}

TEST_F(DeviceTextTest, TheStrokeMarginSurroundsTheTextWhateverItsAlignment) {
  // Glyphs whose ink reaches the edges of their advance ("j" overhangs to the left): the outline around
  // them must stay inside the bitmap's margin rather than be cut at its left or right edge.
  SystemFontDefinition d = definition("Liberation Sans", 40);
  d.strokeEnabled = true;
  d.strokeSize = 6;
  d.strokeColor = {0, 0, 255};
  // Runs every horizontal alignment, both fitted to the text and in a wider box. Summing alpha
  // along all four borders must give zero, so no outline reaches the bitmap's edge.
  for (int alignment : {0x11, 0x12, 0x13}) {
    for (float boxWidth : {0.0f, 150.0f}) {
      d.dimensions = {boxWidth, 0};
      Raster r = rasterize("jfj", d, alignment);
      ASSERT_FALSE(r.pixels.isNull());
      int edgeInk = 0;
      for (int y = 0; y < r.height; ++y) edgeInk += r.at(0, y)[3] + r.at(r.width - 1, y)[3];
      for (int x = 0; x < r.width; ++x) edgeInk += r.at(x, 0)[3] + r.at(x, r.height - 1)[3];
      EXPECT_EQ(edgeInk, 0) << std::hex << alignment << " box " << boxWidth;
    }
  }
}

TEST_F(DeviceTextTest, FontNamesLoseFolderAndExtensionAndUnknownOnesFallBackToTheSystemFont) {
  const char* text = "Rag";
  // The folder and extension are dropped, so the file path and the bare name must draw the same
  // face. A different face must differ.
  Raster bySerifFile = rasterize(text, definition("fonts/Liberation Serif.ttf"));
  Raster bySerifName = rasterize(text, definition("Liberation Serif"));
  Raster bySans = rasterize(text, definition("Liberation Sans"));
  ASSERT_FALSE(bySerifFile.pixels.isNull());
  EXPECT_TRUE(bySerifFile == bySerifName);
  EXPECT_FALSE(bySerifFile == bySans);

  auto system = ioskit::Font::systemFontOfSize(20);
  ASSERT_NE(system, nullptr);
  // An unknown face and Helvetica must both draw with the system font, shown by identical rasters
  // and the system font's line height.
  Raster unknown = rasterize(text, definition("fonts/No Such Face.ttf"));
  Raster helvetica = rasterize(text, definition("Helvetica"));
  ASSERT_FALSE(unknown.pixels.isNull());
  EXPECT_TRUE(unknown == helvetica);
  EXPECT_EQ(unknown.height, static_cast<int>(std::ceil(system->lineHeight())));
}

TEST_F(DeviceTextTest, RefusedRequestsGiveAnEmptyBufferAndLeaveTheOutArgumentsAlone) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    const char* text;
    int fontSize;
    float boxWidth, boxHeight;
    bool stroke;
    float strokeSize;
  };
  // Each row must be refused: no text, a font size of zero or below, a negative, NaN or infinite
  // side, a negative or NaN stroke, or a side that the box, the stroke or the text pushes past
  // 32767.
  const Case cases[] = {
      {"null text", nullptr, 20, 0, 0, false, 0},
      {"empty text", "", 20, 0, 0, false, 0},
      {"font size 0", "x", 0, 0, 0, false, 0},
      {"negative font size", "x", -12, 0, 0, false, 0},
      // Negative sides used to wrap into huge unsigned sizes.
      {"negative width", "x", 20, -1, 0, false, 0},
      {"negative height", "x", 20, 0, -0.5f, false, 0},
      {"NaN width", "x", 20, nan, 0, false, 0},
      {"infinite height", "x", 20, 0, inf, false, 0},
      {"width of 32768", "x", 20, 32768, 10, false, 0},
      {"negative stroke", "x", 20, 0, 0, true, -2},
      {"NaN stroke", "x", 20, 0, 0, true, nan},
      {"stroke pushes a side to 32768", "x", 20, 32767, 10, true, 0.5f},
      {"text wider than 32767 pixels", "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM",
       1000, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SystemFontDefinition d = definition("Liberation Sans", c.fontSize);
    d.dimensions = {c.boxWidth, c.boxHeight};
    d.strokeEnabled = c.stroke;
    d.strokeSize = c.strokeSize;
    Raster r = rasterize(c.text, d);
    EXPECT_TRUE(r.pixels.isNull());
    // A refused call must not write the out-arguments, so they keep their preset values.
    EXPECT_EQ(r.width, -7);
    EXPECT_EQ(r.height, -7);
    EXPECT_FALSE(r.premultiplied);
  }
}

// 24000 x 24000 x 4 bytes does not fit in an int, nor 32767 x 32767 x 4 in 32 bits: the bitmap's length
// is sized without wrapping into a small block. Measured, so that the gigabytes are never reserved.
TEST_F(DeviceTextTest, BitmapsOfMoreThanTwoGigabytesAreSizedWithoutOverflow) {
  // 24000 × 24000 × 4 is 2,304,000,000, above INT_MAX (2,147,483,647). The byte length must come
  // out in full in size_t, measured without allocating.
  for (const int side : {24000, 32767}) {
    SCOPED_TRACE(side);
    SystemFontDefinition d = definition();
    d.dimensions = {static_cast<float>(side), static_cast<float>(side)};
    Device::TextBitmapSize size;
    ASSERT_TRUE(Device::measureTextBitmap("x", d, 0x11, size));
    EXPECT_EQ(size.width, side);
    EXPECT_EQ(size.height, side);
    EXPECT_EQ(size.byteLength, size_t{4} * static_cast<size_t>(side) * static_cast<size_t>(side));
  }
}

TEST(DeviceTextBundleTest, TheGamesFontNamesFindTheFilesOfTheApplicationBundle) {
  // The default folder: the bundle assembled next to the test program.
  ioskit::FontCatalog::shared().setBundledFontFolder("");
  const std::string bundle = MIRELO_BUNDLE_DIR;
  struct Case {
    const char* fontName;
    std::string file;
  };
  const Case cases[] = {
      {"Marker Felt.ttf", bundle + "/Marker Felt.ttf"},
      {"fonts/AvenirNextCondensed-Medium.ttf", bundle + "/fonts/AvenirNextCondensed-Medium.ttf"},
      {"fonts/Gloucester-mt-extra-condensed.ttf", bundle + "/fonts/Gloucester-mt-extra-condensed.ttf"},
  };
  SystemFontDefinition helvetica;
  helvetica.fontName = "Helvetica";
  helvetica.fontSize = 30;
  Raster fallback;
  // The system-font rendering that each bundled face must differ from.
  fallback.pixels =
      Device::rasterizeText("$120", helvetica, 0x11, fallback.width, fallback.height, fallback.premultiplied);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fontName);
    // The stem drops folder and extension, so "fonts/X.ttf" is looked up as "X" and must resolve
    // to that bundled file.
    std::string name = fs::path(c.fontName).stem().string();
    auto found = ioskit::FontCatalog::shared().find(name);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(fs::canonical(found->path), fs::canonical(c.file));

    SystemFontDefinition d = helvetica;
    d.fontName = c.fontName;
    Raster r;
    r.pixels = Device::rasterizeText("$120", d, 0x11, r.width, r.height, r.premultiplied);
    ASSERT_FALSE(r.pixels.isNull());
    EXPECT_FALSE(r == fallback) << "drawn with the bundled face, not the system font";
  }
}

}  // namespace
