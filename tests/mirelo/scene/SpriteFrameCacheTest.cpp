// Sprite frames and the sprite-sheet cache: the four sheet formats, what wins when names collide, aliases,
// points and pixels, and sheets that are faulty in one entry or as a whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirelo/foundation/GeometryStrings.h"
#include "mirelo/render/Texture2D.h"
#include "mirelo/scene/SpriteFrame.h"
#include "mirelo/scene/SpriteFrameCache.h"
#include "tests/mirelo/scene/SpriteSheetTestSupport.h"
#include "tests/support/TempFolder.h"

namespace mirelo::test {
namespace {

// One frame as the cache should hold it, in pixels; the name is what getFrame looks up.
struct ExpectedFrame {
  const char* name;
  Rect rectInPixels;
  bool rotated;
  Vec2 offsetInPixels;
  Size originalSizeInPixels;
};

// A sheet body in one format and every frame it must yield.
struct FormatCase {
  const char* label;
  std::string body;
  std::vector<ExpectedFrame> frames;
};

// Each sheet holds an untrimmed frame and a trimmed one; formats 2 and 3 also a rotated, trimmed one.
std::vector<FormatCase> formatCases() {
  // The sheets also bend the input. Format 0 takes a real x of 16.5 and a string y of "2" as
  // numbers, and its trimmed original size of -14 by 12.9 is expected as 14 by 12. Format 1
  // accepts spaces inside the braces. Format 3 takes its format number as a string, and in its
  // rotated entry the texture rectangle reads 5 by 12 while spriteSize gives the expected 12 by 5.
  return {
      {"format 0, no metadata",
       "<key>frames</key><dict>"
       "<key>whole</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
       "<key>width</key><integer>16</integer><key>height</key><integer>8</integer>"
       "<key>offsetX</key><real>0</real><key>offsetY</key><real>0</real>"
       "<key>originalWidth</key><integer>16</integer><key>originalHeight</key><integer>8</integer></dict>"
       "<key>trimmed</key><dict><key>x</key><real>16.5</real><key>y</key><string>2</string>"
       "<key>width</key><integer>10</integer><key>height</key><integer>6</integer>"
       "<key>offsetX</key><real>-1.5</real><key>offsetY</key><integer>2</integer>"
       "<key>originalWidth</key><integer>-14</integer><key>originalHeight</key><real>12.9</real></dict>"
       "</dict>",
       {{"whole", Rect(0, 0, 16, 8), false, Vec2(0, 0), Size(16, 8)},
        {"trimmed", Rect(16.5f, 2, 10, 6), false, Vec2(-1.5f, 2), Size(14, 12)}}},
      {"format 1",
       "<key>frames</key><dict>"
       "<key>whole</key><dict><key>frame</key><string>{{0,0},{16,8}}</string>"
       "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{16,8}</string></dict>"
       "<key>trimmed</key><dict><key>frame</key><string>{ { 20 , 4 } , { 10 , 6 } }</string>"
       "<key>offset</key><string>{1,-2}</string><key>sourceSize</key><string>{14,12}</string>"
       "<key>rotated</key><true/></dict>"  // format 1 is never rotated
       "</dict><key>metadata</key><dict><key>format</key><integer>1</integer></dict>",
       {{"whole", Rect(0, 0, 16, 8), false, Vec2(0, 0), Size(16, 8)},
        {"trimmed", Rect(20, 4, 10, 6), false, Vec2(1, -2), Size(14, 12)}}},
      {"format 2",
       "<key>frames</key><dict>"
       "<key>whole</key><dict><key>frame</key><string>{{0,0},{16,8}}</string><key>rotated</key><false/>"
       "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{16,8}</string></dict>"
       "<key>trimmed</key><dict><key>frame</key><string>{{20,4},{10,6}}</string><key>rotated</key><false/>"
       "<key>offset</key><string>{1,-2}</string><key>sourceSize</key><string>{14,12}</string></dict>"
       "<key>turned</key><dict><key>frame</key><string>{{40,0},{12,5}}</string><key>rotated</key><true/>"
       "<key>offset</key><string>{0.5,1}</string><key>sourceSize</key><string>{13,8}</string></dict>"
       "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict>",
       {{"whole", Rect(0, 0, 16, 8), false, Vec2(0, 0), Size(16, 8)},
        {"trimmed", Rect(20, 4, 10, 6), false, Vec2(1, -2), Size(14, 12)},
        {"turned", Rect(40, 0, 12, 5), true, Vec2(0.5f, 1), Size(13, 8)}}},
      {"format 3",
       "<key>frames</key><dict>"
       "<key>whole</key><dict><key>spriteSize</key><string>{16,8}</string>"
       "<key>spriteOffset</key><string>{0,0}</string><key>spriteSourceSize</key><string>{16,8}</string>"
       "<key>textureRect</key><string>{{0,0},{16,8}}</string><key>textureRotated</key><false/></dict>"
       "<key>trimmed</key><dict><key>spriteSize</key><string>{10,6}</string>"
       "<key>spriteOffset</key><string>{1,-2}</string><key>spriteSourceSize</key><string>{14,12}</string>"
       // Only the origin of the texture rectangle counts; the size comes from spriteSize.
       "<key>textureRect</key><string>{{4,8},{99,99}}</string><key>textureRotated</key><false/>"
       "<key>aliases</key><array/></dict>"
       "<key>turned</key><dict><key>spriteSize</key><string>{12,5}</string>"
       "<key>spriteOffset</key><string>{0.5,1}</string><key>spriteSourceSize</key><string>{13,8}</string>"
       "<key>textureRect</key><string>{{40,0},{5,12}}</string><key>textureRotated</key><true/></dict>"
       "</dict><key>metadata</key><dict><key>format</key><string>3</string></dict>",
       {{"whole", Rect(0, 0, 16, 8), false, Vec2(0, 0), Size(16, 8)},
        {"trimmed", Rect(4, 8, 10, 6), false, Vec2(1, -2), Size(14, 12)},
        {"turned", Rect(40, 0, 12, 5), true, Vec2(0.5f, 1), Size(13, 8)}}},
  };
}

using SpriteFrameCacheTest = SpriteSheetTest;

// Each format is loaded into a fresh cache with an empty log, then every expected frame is checked
// field by field.
TEST_F(SpriteFrameCacheTest, EachFormatGivesRectanglesOffsetsOriginalSizesAndRotation) {
  for (const FormatCase& row : formatCases()) {
    SCOPED_TRACE(row.label);
    // Destroying the singleton drops the previous row's frames; an existing name is not replaced,
    // as a later test shows, so without this the rows would share the frames named whole and
    // trimmed.
    SpriteFrameCache::destroyInstance();
    loggedLines().clear();
    cache()->addFramesFromDictionary(plist(row.body), nullptr);
    // front() is only evaluated when the expectation fails, that is, when the log is not empty.
    EXPECT_TRUE(loggedLines().empty()) << loggedLines().front();
    for (const ExpectedFrame& expected : row.frames) {
      SCOPED_TRACE(expected.name);
      SpriteFrame* frame = cache()->getFrame(expected.name);
      ASSERT_NE(frame, nullptr);
      EXPECT_TRUE(frame->getRectInPixels().equals(expected.rectInPixels));
      EXPECT_EQ(frame->isRotated(), expected.rotated);
      EXPECT_TRUE(frame->getOffsetInPixels().equals(expected.offsetInPixels));
      EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(expected.originalSizeInPixels));
      // At scale 1 points and pixels agree.
      EXPECT_TRUE(frame->getRect().equals(expected.rectInPixels));
      // No texture was passed, so the frames carry none.
      EXPECT_EQ(frame->getTexture(), nullptr);
    }
  }
}

TEST_F(SpriteFrameCacheTest, PointsArePixelsOverTheContentScaleFactorWhenTheFrameIsMade) {
  // The scale counts when a frame is made, so it is set before the sheet is added.
  DirectorScale::set(2.0f);
  cache()->addFramesFromDictionary(
      plist("<key>frames</key><dict><key>f</key><dict><key>frame</key><string>{{10,20},{30,40}}</string>"
            "<key>offset</key><string>{4,-6}</string><key>sourceSize</key><string>{50,60}</string></dict>"
            "</dict><key>metadata</key><dict><key>format</key><integer>1</integer></dict>"),
      nullptr);
  SpriteFrame* frame = cache()->getFrame("f");
  ASSERT_NE(frame, nullptr);
  // At scale 2 every point value is the pixel value halved: rectangle (10, 20, 30, 40) becomes (5,
  // 10, 15, 20), offset (4, -6) becomes (2, -3) and original size (50, 60) becomes (25, 30).
  EXPECT_TRUE(frame->getRect().equals(Rect(5, 10, 15, 20)));
  EXPECT_TRUE(frame->getRectInPixels().equals(Rect(10, 20, 30, 40)));
  EXPECT_TRUE(frame->getOffset().equals(Vec2(2, -3)));
  EXPECT_TRUE(frame->getOriginalSize().equals(Size(25, 30)));

  // A clone is made again from the pixel values, at the scale of its own making.
  DirectorScale::set(1.0f);
  SpriteFrame* copy = frame->clone();
  EXPECT_NE(copy, frame);
  // Made at scale 1, the clone's point rectangle equals the pixel rectangle, while the original
  // keeps (5, 10, 15, 20).
  EXPECT_TRUE(copy->getRect().equals(Rect(10, 20, 30, 40)));
  EXPECT_TRUE(copy->getOffsetInPixels().equals(frame->getOffsetInPixels()));
  EXPECT_TRUE(copy->getOriginalSizeInPixels().equals(frame->getOriginalSizeInPixels()));
}

TEST_F(SpriteFrameCacheTest, TheFirstDefinitionOfANameWinsAndAliasesReachTheSameFrame) {
  const std::string first =
      "<key>frames</key><dict><key>a</key><dict><key>spriteSize</key><string>{1,1}</string>"
      "<key>spriteOffset</key><string>{0,0}</string><key>spriteSourceSize</key><string>{1,1}</string>"
      "<key>textureRect</key><string>{{1,1},{1,1}}</string><key>textureRotated</key><false/>"
      "<key>aliases</key><array><string>alias</string><string>other</string></array></dict></dict>"
      "<key>metadata</key><dict><key>format</key><integer>3</integer></dict>";
  const std::string second =
      "<key>frames</key><dict><key>a</key><dict><key>frame</key><string>{{9,9},{2,2}}</string>"
      "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{2,2}</string></dict>"
      "<key>b</key><dict><key>frame</key><string>{{3,3},{2,2}}</string>"
      "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{2,2}</string></dict></dict>"
      "<key>metadata</key><dict><key>format</key><integer>1</integer></dict>";
  // The first sheet is format 3 and gives a two aliases.
  cache()->addFramesFromDictionary(plist(first), nullptr);
  SpriteFrame* a = cache()->getFrame("a");
  // The second sheet redefines a with other values and adds b.
  cache()->addFramesFromDictionary(plist(second), nullptr);

  // The same object is still returned, and its rectangle is the first sheet's, not (9, 9, 2, 2).
  EXPECT_EQ(cache()->getFrame("a"), a);
  EXPECT_TRUE(a->getRectInPixels().equals(Rect(1, 1, 1, 1)));
  // b, new in the second sheet, is added even though that sheet's a is skipped.
  EXPECT_NE(cache()->getFrame("b"), nullptr);
  EXPECT_EQ(cache()->getFrame("alias"), a);
  EXPECT_EQ(cache()->getFrame("other"), a);
  EXPECT_EQ(cache()->getFrame("missing"), nullptr);
}

// One faulty frame entry in a sheet of the given format, and how the cache must treat it.
struct FaultyEntry {
  const char* label;
  int format;
  std::string entry;  // the dictionary of the frame "bad"
  // False when the cache must leave the entry out.
  bool added;
  ExpectedFrame frame;  // what "bad" reads as, when added
  const char* logged;   // part of the expected log line
};

// A faulty value reads as its conversion gives it (missing: 0 or false; malformed geometry: zero), the
// frame is added and a log line names the fault; only a measure that is not finite keeps the frame out.
TEST_F(SpriteFrameCacheTest, AFaultyEntryIsReadAsItsValuesConvertWithALogLine) {
  // A valid entry for format 2; goodByFormat uses it for format 1 too, whose reading ignores
  // rotated.
  const std::string goodFormat2 =
      "<dict><key>frame</key><string>{{0,0},{4,4}}</string><key>rotated</key><false/>"
      "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{4,4}</string></dict>";
  const Rect square(0, 0, 4, 4);
  // Worked cases: the string "yes" for rotated reads as true, the text "1x" as 1 and a dictionary
  // as 0; an unclosed size and a rectangle without its size become zero; a negative width stays
  // -4, with its log line; an entry that is no dictionary leaves every field zero. 1e300 is beyond
  // float range and "-inf" is infinite, the two cases the cache refuses.
  const std::vector<FaultyEntry> rows = {
      {"missing key",
       2,
       "<dict><key>frame</key><string>{{0,0},{4,4}}</string><key>rotated</key><false/>"
       "<key>sourceSize</key><string>{4,4}</string></dict>",
       true,
       {"", square, false, Vec2(0, 0), Size(4, 4)},
       "\"offset\" is missing"},
      {"geometry of the wrong kind",
       2,
       "<dict><key>frame</key><integer>7</integer><key>rotated</key><false/>"
       "<key>offset</key><string>{1,2}</string><key>sourceSize</key><string>{4,4}</string></dict>",
       true,
       {"", Rect::ZERO, false, Vec2(1, 2), Size(4, 4)},
       "\"frame\" is not a string"},
      {"rotated of the wrong kind",
       2,
       "<dict><key>frame</key><string>{{0,0},{4,4}}</string><key>rotated</key><string>yes</string>"
       "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{4,4}</string></dict>",
       true,
       {"", square, true, Vec2(0, 0), Size(4, 4)},
       "\"rotated\" is not a boolean"},
      {"rectangle missing its size",
       2,
       "<dict><key>frame</key><string>{{0,0}}</string><key>rotated</key><false/>"
       "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{4,4}</string></dict>",
       true,
       {"", Rect::ZERO, false, Vec2(0, 0), Size(4, 4)},
       "\"frame\" is not of the form"},
      {"letters in a point",
       1,
       "<dict><key>frame</key><string>{{0,0},{4,4}}</string>"
       "<key>offset</key><string>{x,0}</string><key>sourceSize</key><string>{4,4}</string></dict>",
       true,
       {"", square, false, Vec2(0, 0), Size(4, 4)},
       "\"offset\" is not of the form"},
      {"unclosed size",
       1,
       "<dict><key>frame</key><string>{{0,0},{4,4}}</string>"
       "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{4,4</string></dict>",
       true,
       {"", square, false, Vec2(0, 0), Size::ZERO},
       "\"sourceSize\" is not of the form"},
      {"negative size",
       1,
       "<dict><key>frame</key><string>{{0,0},{-4,4}}</string>"
       "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{4,4}</string></dict>",
       true,
       {"", Rect(0, 0, -4, 4), false, Vec2(0, 0), Size(4, 4)},
       "negative size"},
      {"format 0 text that is no number",
       0,
       "<dict><key>x</key><string>1x</string><key>y</key><integer>0</integer>"
       "<key>width</key><integer>4</integer><key>height</key><integer>4</integer>"
       "<key>offsetX</key><integer>0</integer><key>offsetY</key><integer>0</integer>"
       "<key>originalWidth</key><integer>4</integer><key>originalHeight</key><integer>4</integer></dict>",
       true,
       {"", Rect(1, 0, 4, 4), false, Vec2(0, 0), Size(4, 4)},
       "\"x\" is not a number"},
      {"format 0 dictionary as a number, original size missing",
       0,
       "<dict><key>x</key><dict/><key>y</key><integer>0</integer>"
       "<key>width</key><integer>4</integer><key>height</key><integer>4</integer>"
       "<key>offsetX</key><integer>0</integer><key>offsetY</key><integer>0</integer></dict>",
       true,
       {"", square, false, Vec2(0, 0), Size::ZERO},
       "\"x\" is not a number"},
      {"format 3 aliases not an array",
       3,
       "<dict><key>spriteSize</key><string>{4,4}</string><key>spriteOffset</key><string>{0,0}</string>"
       "<key>spriteSourceSize</key><string>{4,4}</string><key>textureRect</key><string>{{0,0},{4,4}}</string>"
       "<key>textureRotated</key><false/><key>aliases</key><string>alias</string></dict>",
       true,
       {"", square, false, Vec2(0, 0), Size(4, 4)},
       "\"aliases\" is not an array"},
      {"entry not a dictionary",
       2,
       "<string>{{0,0},{4,4}}</string>",
       true,
       {"", Rect::ZERO, false, Vec2(0, 0), Size::ZERO},
       "is not a dictionary"},
      {"number beyond float",
       1,
       "<dict><key>frame</key><string>{{0,0},{1e300,4}}</string>"
       "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{4,4}</string></dict>",
       false,
       {},
       "not a finite number"},
      {"format 0 infinity",
       0,
       "<dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
       "<key>width</key><integer>4</integer><key>height</key><integer>4</integer>"
       "<key>offsetX</key><string>-inf</string><key>offsetY</key><integer>0</integer>"
       "<key>originalWidth</key><integer>4</integer><key>originalHeight</key><integer>4</integer></dict>",
       false,
       {},
       "not a finite number"},
  };
  // A valid "good" entry for each format, indexed by format number 0 to 3.
  const std::vector<std::string> goodByFormat = {
      "<dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
      "<key>width</key><integer>4</integer><key>height</key><integer>4</integer>"
      "<key>offsetX</key><integer>0</integer><key>offsetY</key><integer>0</integer>"
      "<key>originalWidth</key><integer>4</integer><key>originalHeight</key><integer>4</integer></dict>",
      goodFormat2, goodFormat2,
      "<dict><key>spriteSize</key><string>{4,4}</string><key>spriteOffset</key><string>{0,0}</string>"
      "<key>spriteSourceSize</key><string>{4,4}</string><key>textureRect</key><string>{{0,0},{4,4}}</string>"
      "<key>textureRotated</key><false/></dict>"};

  for (const FaultyEntry& row : rows) {
    SCOPED_TRACE(row.label);
    SpriteFrameCache::destroyInstance();
    loggedLines().clear();
    // Each sheet holds the faulty entry "bad" beside a valid "good" one in the same format.
    cache()->addFramesFromDictionary(
        plist("<key>frames</key><dict><key>bad</key>" + row.entry + "<key>good</key>" +
              goodByFormat[row.format] + "</dict><key>metadata</key><dict><key>format</key><integer>" +
              std::to_string(row.format) + "</integer></dict>"),
        nullptr);
    // The good entry is added whatever becomes of bad, so one faulty entry does not stop the rest
    // of the sheet.
    EXPECT_NE(cache()->getFrame("good"), nullptr);
    // Exactly one log line, naming the entry "bad" and holding the row's fragment; the good entry
    // logs nothing.
    ASSERT_EQ(loggedLines().size(), 1u);
    EXPECT_NE(loggedLines()[0].find("\"bad\""), std::string::npos) << loggedLines()[0];
    EXPECT_NE(loggedLines()[0].find(row.logged), std::string::npos) << loggedLines()[0];
    SpriteFrame* frame = cache()->getFrame("bad");
    // A refused entry is simply absent; its expected frame is left empty and not checked.
    if (!row.added) {
      EXPECT_EQ(frame, nullptr);
      continue;
    }
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->getRectInPixels().equals(row.frame.rectInPixels));
    EXPECT_EQ(frame->isRotated(), row.frame.rotated);
    EXPECT_TRUE(frame->getOffsetInPixels().equals(row.frame.offsetInPixels));
    EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(row.frame.originalSizeInPixels));
  }
}

// A rectangle that leaves its texture is added as it stands, with a log line.
TEST_F(SpriteFrameCacheTest, ARectangleOutsideItsTextureIsAddedWithALogLine) {
  // 8 x 8 RGBA pixels at 4 bytes each: 256 bytes.
  const std::vector<unsigned char> pixels(8 * 8 * 4, 0xff);
  auto* texture = new Texture2D();
  ASSERT_TRUE(texture->initFromData(pixels.data(), pixels.size(), PixelFormat::RGBA8888, 8, 8, Size(8, 8)));
  texture->autorelease();
  // inside spans x 4 to 8, ending exactly at the 8-pixel edge; outside spans x 6 to 10, two pixels
  // past it.
  cache()->addFramesFromDictionary(
      plist("<key>frames</key><dict>"
            "<key>inside</key><dict><key>frame</key><string>{{4,0},{4,8}}</string>"
            "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{4,8}</string></dict>"
            "<key>outside</key><dict><key>frame</key><string>{{6,0},{4,8}}</string>"
            "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{4,8}</string></dict>"
            "</dict><key>metadata</key><dict><key>format</key><integer>1</integer></dict>"),
      texture);
  ASSERT_NE(cache()->getFrame("inside"), nullptr);
  SpriteFrame* outside = cache()->getFrame("outside");
  ASSERT_NE(outside, nullptr);
  EXPECT_TRUE(outside->getRectInPixels().equals(Rect(6, 0, 4, 8)));
  // The frame keeps the texture passed in, though it lies partly outside it.
  EXPECT_EQ(outside->getTexture(), texture);
  // inside logs nothing, so the one line belongs to outside.
  ASSERT_EQ(loggedLines().size(), 1u);
  EXPECT_NE(loggedLines()[0].find("\"outside\""), std::string::npos) << loggedLines()[0];
  EXPECT_NE(loggedLines()[0].find("outside the texture"), std::string::npos) << loggedLines()[0];
}

TEST_F(SpriteFrameCacheTest, SheetsThatAreWrongAsAWholeAddNothing) {
  // Each row is wrong as a whole: no frames key, frames of the wrong kind, or a format number with
  // no reader.
  const std::vector<std::pair<const char*, std::string>> rows = {
      {"no frames", "<key>metadata</key><dict><key>format</key><integer>2</integer></dict>"},
      {"frames not a dictionary", "<key>frames</key><array/>"},
      {"unknown format",
       "<key>frames</key><dict><key>f</key><dict/></dict>"
       "<key>metadata</key><dict><key>format</key><integer>4</integer></dict>"},
  };
  for (const auto& [label, body] : rows) {
    SCOPED_TRACE(label);
    SpriteFrameCache::destroyInstance();
    cache()->addFramesFromDictionary(plist(body), nullptr);
    // Only the unknown-format row has an entry f, and it must not be added.
    EXPECT_EQ(cache()->getFrame("f"), nullptr);
  }

  // Metadata of another kind holds no format: the frames are read as format 0, with a log line.
  SpriteFrameCache::destroyInstance();
  loggedLines().clear();
  cache()->addFramesFromDictionary(
      plist("<key>frames</key><dict><key>f</key><dict><key>x</key><integer>1</integer>"
            "<key>y</key><integer>2</integer><key>width</key><integer>3</integer>"
            "<key>height</key><integer>4</integer><key>offsetX</key><integer>0</integer>"
            "<key>offsetY</key><integer>0</integer><key>originalWidth</key><integer>3</integer>"
            "<key>originalHeight</key><integer>4</integer></dict></dict>"
            "<key>metadata</key><string>x</string>"),
      nullptr);
  ASSERT_NE(cache()->getFrame("f"), nullptr);
  // Read as format 0, x 1, y 2, width 3 and height 4 give the rectangle (1, 2, 3, 4).
  EXPECT_TRUE(cache()->getFrame("f")->getRectInPixels().equals(Rect(1, 2, 3, 4)));
  ASSERT_EQ(loggedLines().size(), 1u);
  EXPECT_NE(loggedLines()[0].find("\"metadata\" is not a dictionary"), std::string::npos);
}

TEST_F(SpriteFrameCacheTest, ASheetNamingATextureOutsideItsFolderIsNotLoaded) {
  // The sheet is written into a temporary folder and loaded from there.
  support::TempFolder folder;
  // One name climbs out of the folder through a parent step; the other is an absolute path.
  const char* names[] = {"../escape.png", "/etc/passwd"};
  for (const char* textureName : names) {
    SCOPED_TRACE(textureName);
    loggedLines().clear();
    // The sheet is rewritten under the same name each time, differing only in textureFileName.
    const std::string sheet = folder.write(
        "sheet.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>frames</key><dict><key>f</key><dict><key>frame</key><string>{{0,0},{1,1}}</string>"
        "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{1,1}</string></dict></dict>"
        "<key>metadata</key><dict><key>format</key><integer>1</integer><key>textureFileName</key><string>" +
            std::string(textureName) + "</string></dict></dict></plist>");
    cache()->loadSheet(sheet);
    // The whole sheet is refused: its valid frame f is not added, the sheet is not recorded as
    // loaded, and one log line gives the reason.
    EXPECT_EQ(cache()->getFrame("f"), nullptr);
    EXPECT_FALSE(cache()->isSheetLoaded(sheet));
    ASSERT_EQ(loggedLines().size(), 1u);
    EXPECT_NE(loggedLines()[0].find("unsafe texture file name"), std::string::npos) << loggedLines()[0];
  }
  // A sheet that does not exist adds nothing and says nothing.
  loggedLines().clear();
  cache()->loadSheet(folder.file("missing.plist"));
  EXPECT_TRUE(loggedLines().empty());
}

// A sheet made by an independent packer (free-tex-packer-core from npm, writing through our own template
// fixtures/sheet-plist.mst; the script is fixtures/make-packed.js): an untrimmed, a trimmed and a rotated
// image.
TEST_F(SpriteFrameCacheTest, ASheetFromAnIndependentPackerLoads) {
  // MIRELO_SOURCE_DIR locates the fixture in the source tree.
  const ValueMap sheet = FileUtils::getInstance()->readPlistDictionary(
      std::string(MIRELO_SOURCE_DIR) + "/tests/mirelo/scene/fixtures/packed.plist");
  cache()->addFramesFromDictionary(sheet, nullptr);
  // A correct sheet made by another tool must load without any log line.
  EXPECT_TRUE(loggedLines().empty());
  const std::vector<ExpectedFrame> expected = {
      {"box.png", Rect(6, 33, 8, 8), false, Vec2(0, 0), Size(8, 8)},
      // 4 x 6 opaque pixels at (2, 1) of a 12 x 10 image: centre (4, 4) against (6, 5), y up.
      {"trim.png", Rect(6, 43, 4, 6), false, Vec2(-2, 1), Size(12, 10)},
      {"wide.png", Rect(1, 33, 30, 3), true, Vec2(0, 0), Size(30, 3)},
      {"tall.png", Rect(1, 1, 4, 30), false, Vec2(0, 0), Size(4, 30)},
  };
  for (const ExpectedFrame& e : expected) {
    SCOPED_TRACE(e.name);
    SpriteFrame* frame = cache()->getFrame(e.name);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->getRectInPixels().equals(e.rectInPixels));
    EXPECT_EQ(frame->isRotated(), e.rotated);
    EXPECT_TRUE(frame->getOffsetInPixels().equals(e.offsetInPixels));
    EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(e.originalSizeInPixels));
  }
}

// Both sheets of the game: every entry becomes a frame that lies inside the sheet's texture.
TEST_F(SpriteFrameCacheTest, TheGamesSheetsLoadEveryFrame) {
  // Each sheet goes into a fresh cache, and every name in its frames dictionary must come out as a
  // frame.
  for (const char* name : {"PVSpriteSheet.plist", "PVSpriteSheet2.plist"}) {
    SCOPED_TRACE(name);
    SpriteFrameCache::destroyInstance();
    const ValueMap sheet = FileUtils::getInstance()->readPlistDictionary(std::string(MIRELO_SOURCE_DIR) +
                                                                         "/resources/bundle/" + name);
    // at() throws std::out_of_range if the sheet has no frames key; an empty dictionary fails the
    // test, since the loop would then check nothing.
    const ValueMap& frames = sheet.at("frames").asValueMap();
    ASSERT_FALSE(frames.empty());
    // The texture size comes from the sheet's own metadata size string, as no texture is passed to
    // the cache.
    const Size textureSize = sizeFromString(sheet.at("metadata").asValueMap().at("size").asString());
    cache()->addFramesFromDictionary(sheet, nullptr);
    // Any log line here means some entry was faulty.
    EXPECT_TRUE(loggedLines().empty());
    for (const auto& [frameName, entry] : frames) {
      SCOPED_TRACE(frameName);
      SpriteFrame* frame = cache()->getFrame(frameName);
      ASSERT_NE(frame, nullptr);
      const Rect& r = frame->getRectInPixels();
      // A rotated frame lies turned in the texture, so width and height swap: a rotated 30 x 3
      // rectangle at (1, 33) covers x 1 to 4 and y 33 to 63.
      const float w = frame->isRotated() ? r.size.height : r.size.width;
      const float h = frame->isRotated() ? r.size.width : r.size.height;
      EXPECT_GT(w, 0);
      EXPECT_GT(h, 0);
      // Right and bottom edges may reach the texture's width and height but not pass them.
      EXPECT_LE(r.origin.x + w, textureSize.width);
      EXPECT_LE(r.origin.y + h, textureSize.height);
    }
  }
}

}  // namespace
}  // namespace mirelo::test
