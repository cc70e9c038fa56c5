#include "ioskit/text/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioskit/text/Font.h"
#include "ioskit/text/TextDrawing.h"

namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ =
        ioskit::Font::fontWithFile("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 0, 20);
    ASSERT_NE(font_, nullptr);
  }
  // Width of a text on one line, as the layout measures it.
  double widthOf(const std::string& text) const {
    return ioskit::measureText(text, {1e9, 1e9}, *font_).width;
  }
  std::vector<std::u32string> linesOf(const std::string& text, double maxWidth,
                                      double maxHeight = 1e9) const {
    std::vector<std::u32string> out;
    ioskit::TextLayout layout(*font_, text, maxWidth, maxHeight);
    for (const auto& line : layout.lines()) {
      std::u32string s;
      for (const auto& g : line.glyphs) s.push_back(g.codePoint);
      out.push_back(s);
    }
    return out;
  }

  std::shared_ptr<ioskit::Font> font_;
};

TEST_F(TextLayoutTest, WrapsByWordsAndBreaksWordsTooLongForALine) {
  const double unbounded = 1e9;
  struct Case {
    std::string text;
    double maxWidth;
    std::vector<std::u32string> lines;
  };
  const Case cases[] = {
      {"aaa bbb ccc", widthOf("aaa bbb") + 0.5, {U"aaa bbb ", U"ccc"}},
      // The space before the break hangs: a line exactly as wide as its words still fits.
      {"aaa bbb ccc", widthOf("aaa bbb"), {U"aaa bbb ", U"ccc"}},
      {"aaa aaa aaa", widthOf("aaa aaa") - 0.5, {U"aaa ", U"aaa ", U"aaa"}},
      {"aaa   bbb", widthOf("aaa") + 1, {U"aaa   ", U"bbb"}},
      {"aaaaaaaaaa", widthOf("aaaa") + 0.1, {U"aaaa", U"aaaa", U"aa"}},
      // Even a line too narrow for one character holds one.
      {"abc", 1, {U"a", U"b", U"c"}},
      {"well-known fact", widthOf("well-kn"), {U"well-", U"known ", U"fact"}},
      {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
       widthOf("\xe6\x97\xa5\xe6\x9c\xac") + 0.1,
       {U"\u65e5\u672c", U"\u8a9e"}},
      {"one\ntwo\r\nthree\rfour\xe2\x80\xa8"
       "five",
       unbounded,
       {U"one", U"two", U"three", U"four", U"five"}},
      {"a\n\nb", unbounded, {U"a", U"", U"b"}},
      // A separator at the very end starts no further line; one alone makes one empty line.
      {"a\n", unbounded, {U"a"}},
      {"\n", unbounded, {U""}},
      {"", unbounded, {}},
      // Bytes that are not UTF-8 stand for one replacement character each run; the text after them survives.
      {"a\xff"
       "b\xe2\x82"
       "c",
       unbounded,
       {U"a\ufffdb\ufffdc"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(linesOf(c.text, c.maxWidth), c.lines) << c.text;
  }
}

TEST_F(TextLayoutTest, SizeIsWidestLineByLineCount) {
  const double lh = font_->lineHeight();
  // At a wrap the hanging space does not count; at the end of a paragraph trailing space does.
  ioskit::TextLayout wrapped(*font_, "aaa bbb ccc", widthOf("aaa bbb") + 0.5, 1e9);
  EXPECT_NEAR(wrapped.size().width, widthOf("aaa bbb"), 1e-9);
  EXPECT_NEAR(wrapped.size().height, 2 * lh, 1e-9);
  EXPECT_NEAR(widthOf("ab "), widthOf("ab") + font_->advance(font_->glyphIndex(U' ')), 1e-9);
  EXPECT_NEAR(widthOf("ab\nabcd\nabc"), widthOf("abcd"), 1e-9);
  EXPECT_EQ(ioskit::measureText("", {100, 100}, *font_), (ioskit::Size{0, 0}));

  // Advances are the face's own, unhinted and kerned.
  double aw = font_->advance(font_->glyphIndex(U'A')), vw = font_->advance(font_->glyphIndex(U'V'));
  EXPECT_NEAR(aw, 1366 * 20 / 2048.0, 1e-6);
  EXPECT_NEAR(widthOf("AV"), aw + vw + font_->kerning(font_->glyphIndex(U'A'), font_->glyphIndex(U'V')),
              1e-9);
}

TEST_F(TextLayoutTest, KeepsOnlyLinesThatFitTheHeightButAlwaysTheFirst) {
  const double lh = font_->lineHeight();
  struct Case {
    double maxHeight;
    size_t lines;
  };
  for (Case c :
       {Case{1e9, 4}, Case{4 * lh, 4}, Case{3.9 * lh, 3}, Case{2 * lh, 2}, Case{lh, 1}, Case{1, 1}}) {
    ioskit::TextLayout layout(*font_, "a\nb\nc\nd", 1e9, c.maxHeight);
    EXPECT_EQ(layout.lines().size(), c.lines) << c.maxHeight;
    EXPECT_NEAR(layout.size().height, c.lines * lh, 1e-9);
  }
}

}  // namespace
