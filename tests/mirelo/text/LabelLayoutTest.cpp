// Where a label puts its letters: line breaks, wrapping, alignment in the box, missing glyphs, with a font
// of fixed metrics so that every position is known.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "mirelo/render/TextureAtlas.h"
#include "mirelo/text/Label.h"
#include "tests/mirelo/text/GridFont.h"
#include "tests/mirelo/text/TextTestSupport.h"

namespace mirelo::test {
namespace {

// A label of any alignment (the engine sets alignment only when a label is made).
class AlignedLabel : public Label {
 public:
  // Built with new and passed to autorelease, so the caller gets a label it holds no reference of
  // its own to release.
  static AlignedLabel* create(TextHAlignment h, TextVAlignment v) {
    auto* label = new AlignedLabel(h, v);
    label->autorelease();
    return label;
  }

 private:
  // Private, so these labels come only through create; the alignments go to Label's constructor,
  // the only place they are set.
  AlignedLabel(TextHAlignment h, TextVAlignment v) : Label(nullptr, h, v, false, false) {}
};

class LabelLayoutTest : public TextGLTest {
 protected:
  // The pool is deleted before the atlases are released, so the autoreleased labels go before the
  // atlases they were given; each atlas made in gridLabel is released once here.
  void TearDown() override {
    delete pool_;
    pool_ = nullptr;
    for (FontAtlas* atlas : atlases_) atlas->release();
    TextGLTest::TearDown();
  }

  // Each label gets a fresh atlas from GridFont, recorded in atlases_ for TearDown.
  Label* gridLabel(TextHAlignment h = TextHAlignment::Left, TextVAlignment v = TextVAlignment::Top) {
    FontAtlas* atlas = GridFont::makeAtlas();
    atlases_.push_back(atlas);
    Label* label = AlignedLabel::create(h, v);
    label->setFontAtlas(atlas);
    return label;
  }

  // The laid-out letters, one line each, top first: "y: a@x b@x", points.
  static std::vector<std::string> lines(Label* label) {
    // The size is discarded; the call is there so that the layout is up to date before the letters
    // are read.
    label->getContentSize();
    std::vector<std::string> out;
    // A placeholder only: out.empty() starts the first line whatever y holds.
    float y = -1;
    for (int i = 0; i < label->getLetterCount(); ++i) {
      const LaidOutLetter& letter = label->getLetters()[static_cast<size_t>(i)];
      // Missing glyphs and spaces are left out, so "a#b" lists just a and b, and a space's place
      // shows only as the gap before the next letter.
      if (!letter.definition.valid || letter.definition.character == u' ') continue;
      char buffer[32];
      // A new line string starts each time y changes; for "ab\ncd" that gives "40: a@0 b@10" and
      // then "20: c@0 d@10".
      if (out.empty() || letter.position.y != y) {
        y = letter.position.y;
        // %g prints whole numbers without a fraction ("40") and halves as "8.5", which is how the
        // expected strings are written.
        std::snprintf(buffer, sizeof buffer, "%g:", y);
        out.emplace_back(buffer);
      }
      std::snprintf(buffer, sizeof buffer, " %c@%g", static_cast<char>(letter.definition.character),
                    letter.position.x);
      out.back() += buffer;
    }
    return out;
  }

  std::vector<FontAtlas*> atlases_;
};

TEST_F(LabelLayoutTest, PlacesWrapsAndAlignsLetters) {
  using H = TextHAlignment;
  using V = TextVAlignment;
  struct Case {
    const char* name;
    std::string text;
    Size box;
    H h;
    V v;
    std::vector<std::string> lines;
    Size content;
  };
  const Case cases[] = {
      {"one line", "ab", {0, 0}, H::Left, V::Top, {"20: a@0 b@10"}, {20, 20}},
      {"empty", "", {0, 0}, H::Left, V::Top, {}, {0, 0}},
      {"line feed", "ab\ncd", {0, 0}, H::Left, V::Top, {"40: a@0 b@10", "20: c@0 d@10"}, {20, 40}},
      {"final line feed adds no line", "ab\n", {0, 0}, H::Left, V::Top, {"20: a@0 b@10"}, {20, 20}},
      {"CR LF", "ab\r\ncd", {0, 0}, H::Left, V::Top, {"40: a@0 b@10", "20: c@0 d@10"}, {20, 40}},
      {"missing glyph leaves no gap", "a#b", {0, 0}, H::Left, V::Top, {"20: a@0 b@10"}, {20, 20}},
      {"word wraps",
       "aaa bbb",
       {45, 0},
       H::Left,
       V::Top,
       {"40: a@0 a@10 a@20", "20: b@0 b@10 b@20"},
       {45, 40}},
      {"trailing spaces go",
       "aaa   bbb",
       {45, 0},
       H::Left,
       V::Top,
       {"40: a@0 a@10 a@20", "20: b@0 b@10 b@20"},
       {45, 40}},
      {"word longer than the box",
       "ab cdefgh",
       {25, 0},
       H::Left,
       V::Top,
       {"40: a@0 b@10", "20: c@0 d@10 e@20 f@30 g@40 h@50"},
       {60, 40}},
      {"box narrower than any letter",
       "ab cd",
       {5, 0},
       H::Left,
       V::Top,
       {"40: a@0 b@10", "20: c@0 d@10"},
       {20, 40}},
      {"wrap keeps explicit breaks",
       "aaa\nbb cc",
       {45, 0},
       H::Left,
       V::Top,
       {"60: a@0 a@10 a@20", "40: b@0 b@10", "20: c@0 c@10"},
       {45, 60}},
      {"right", "aaa bbb", {45, 0}, H::Right, V::Top, {"40: a@17 a@27 a@37", "20: b@17 b@27 b@37"}, {45, 40}},
      {"centre",
       "aaa bbb",
       {45, 0},
       H::Center,
       V::Top,
       {"40: a@8.5 a@18.5 a@28.5", "20: b@8.5 b@18.5 b@28.5"},
       {45, 40}},
      {"centre without a box",
       "a\nbbb",
       {0, 0},
       H::Center,
       V::Top,
       {"40: a@11", "20: b@1 b@11 b@21"},
       {30, 40}},
      {"right with CR LF",
       "ab\r\ncd",
       {50, 0},
       H::Right,
       V::Top,
       {"40: a@32 b@42", "20: c@32 d@42"},
       {50, 40}},
      {"right with a missing glyph at a line end",
       "ab#\ncd\nef",
       {50, 0},
       H::Right,
       V::Top,
       {"60: a@32 b@42", "40: c@32 d@42", "20: e@32 f@42"},
       {50, 60}},
      {"top of a box", "ab", {0, 60}, H::Left, V::Top, {"60: a@0 b@10"}, {20, 60}},
      {"centre of a box", "ab", {0, 60}, H::Left, V::Center, {"40: a@0 b@10"}, {20, 60}},
      {"bottom of a box", "ab", {0, 60}, H::Left, V::Bottom, {"20: a@0 b@10"}, {20, 60}},
      {"lines below the box are cut", "a\nb\nc", {0, 30}, H::Left, V::Top, {"30: a@0"}, {10, 30}},
  };
  // A new label and atlas for each case, so no layout carries over from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Label* label = gridLabel(c.h, c.v);
    // The box is set before the text, while the next test sets them the other way round.
    label->setDimensions(c.box.width, c.box.height);
    label->setString(c.text);
    // The letters are compared before the size, and lines() has already brought the layout up to
    // date.
    EXPECT_EQ(lines(label), c.lines);
    EXPECT_EQ(label->getContentSize().width, c.content.width);
    EXPECT_EQ(label->getContentSize().height, c.content.height);
  }
}

// Wrapping rewrites the UTF-16 text with line feeds; a later layout starts again from the text as set.
TEST_F(LabelLayoutTest, LaysOutAgainFromTheUnwrappedText) {
  // The text is set first and wrapped only when the box arrives.
  Label* label = gridLabel();
  label->setString("aaa bbb");
  label->setDimensions(45, 0);
  EXPECT_EQ(lines(label), (std::vector<std::string>{"40: a@0 a@10 a@20", "20: b@0 b@10 b@20"}));
  // The wrap turned the space into a line feed in the stored UTF-16 text.
  EXPECT_EQ(label->getUtf16String(), u"aaa\nbbb");

  label->setDimensions(0, 0);
  // With no box the original space is back and takes its 10 points, so the b's start at 40.
  EXPECT_EQ(lines(label), (std::vector<std::string>{"20: a@0 a@10 a@20 b@40 b@50 b@60"}));
  EXPECT_EQ(label->getUtf16String(), u"aaa bbb");
}

}  // namespace
}  // namespace mirelo::test
