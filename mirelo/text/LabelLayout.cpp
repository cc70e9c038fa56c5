/*
 * Lays out a Label's text in three passes over its fields. placeLetters positions each UTF-16
 * character from the atlas's letter definitions, the kernings, the line height and the vertical
 * alignment, then sets the content size. wrapLines reads those positions and rewrites the text
 * with line feeds so words fit the maximum line width, then recounts lines and kernings.
 * alignLines shifts each line for centre or right alignment. Positions are worked out in pixels
 * and stored in points, divided by the content scale factor.
 */
#include "mirelo/text/LabelLayout.h"

#include <algorithm>
#include <cmath>

#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/TextUtils.h"
#include "mirelo/scene/Director.h"
#include "mirelo/text/FontAtlas.h"
#include "mirelo/text/Label.h"

namespace mirelo {

namespace {

void warnMissingLetter(char16_t character) {
  std::string utf8;
  const bool converted = TextUtils::utf16ToUtf8(std::u16string(1, character), utf8);
  logMessage("WARNING: can't find letter definition in font file for letter: %s",
             converted ? utf8.c_str() : "?");
}

}  // namespace

void LabelLayout::placeLetters(Label* label) {
  label->letterCount_ = 0;
  const std::u16string& text = label->utf16Text_;
  const int n = static_cast<int>(text.size());
  if (n < 1 || !label->fontAtlas_) return;

  const float s = Director::getInstance()->getContentScaleFactor();
  const float lineHeight = label->lineHeight_;
  const float total = lineHeight * static_cast<float>(label->lineCount_);
  float startY = total;
  float visible = total;
  if (label->boxHeight_ > 0) {
    const float box = label->boxHeight_ * s;
    // A font without a line height has nothing to fit into the box.
    if (total > box && lineHeight > 0) visible = lineHeight * std::floor(box / lineHeight);
    // startY is the top of the first line; with those numbers Top gives 50, Center gives (50 + 40)
    // / 2 = 45 and Bottom gives 40.
    switch (label->vAlignment_) {
      case TextVAlignment::Top:
        startY = box;
        break;
      case TextVAlignment::Center:
        startY = (box + visible) / 2;
        break;
      case TextVAlignment::Bottom:
        startY = visible;
        break;
    }
  }

  const std::vector<int32_t>& kernings = label->horizontalKernings_;
  const FontAtlas* atlas = label->fontAtlas_;
  float penX = 0;
  float longest = 0;
  bool lastFound = false;
  LetterDefinition last;
  for (int i = 0; i < n; ++i) {
    const char16_t c = text[static_cast<size_t>(i)];
    LetterDefinition definition;
    float offsetX = -1;
    float offsetY = -1;
    float advance = -1;
    if (const LetterDefinition* found = atlas->letter(c)) {
      definition = *found;
      offsetX = std::trunc(definition.offsetX);
      offsetY = std::trunc(definition.offsetY);
      advance = static_cast<float>(definition.xAdvance);
      lastFound = true;
    } else {
      definition.character = c;
      definition.valid = false;
      lastFound = false;
    }
    last = definition;

    // A line feed is stored as a letter entry whatever the atlas holds, so letter indices keep
    // matching text indices.
    if (c == u'\n') {
      label->recordLineBreak(i);
      startY -= lineHeight;
      // Placing stops once the next line's top is less than one line height from the bottom: in
      // the 50-pixel box, after two line feeds startY is 10 and the rest of the text is not
      // placed.
      if (startY < lineHeight) break;
      penX = 0;
      continue;
    }
    const float kerning = static_cast<size_t>(i) < kernings.size()
                              ? static_cast<float>(kernings[static_cast<size_t>(i)])
                              : 0.0f;
    const Vec2 position((penX + offsetX + kerning) / s, (startY - offsetY) / s);
    // A letter that is not valid leaves the pen where it is, so the next glyph takes its place.
    if (!label->recordLetter(position, definition, i)) {
      warnMissingLetter(c);
      continue;
    }
    penX += advance + kerning;
    longest = std::max(longest, penX);
  }

  // The last glyph's image may reach past its advance.
  float width = longest;
  // last is the final character looked at, so a trailing line feed or missing glyph skips this.
  // Example: longest 100 pixels, advance 10, width 6 points at scale 2 gives 12 > 10, so the width
  // is 102.
  if (lastFound && last.width * s > static_cast<float>(last.xAdvance)) {
    width = longest - static_cast<float>(last.xAdvance) + last.width * s;
  }
  // A box height is used as given even when fewer lines fit in it.
  const float height = label->boxHeight_ > 0 ? label->boxHeight_ * s : visible;
  label->Node::setContentSize(Size(width / s, height / s));
}

void LabelLayout::wrapLines(Label* label) {
  const int letterCount = label->letterCount_;
  const std::u16string& text = label->utf16Text_;
  const std::vector<LaidOutLetter>& letters = label->letters_;
  // The user's scale: a distance-field label's node scale also holds its font scale.
  const float xScale = label->getScaleX();
  const float maxWidth = label->maxLineWidth_;

  std::u16string out;
  out.reserve(static_cast<size_t>(letterCount) + 8);
  std::u16string word;
  word.reserve(25);
  float lineStart = -1;
  float wordStart = -1;
  bool wordStartKnown = false;
  bool lineStartKnown = false;
  int skip = 0;
  int j = 0;
  const int limit = std::min(letterCount, static_cast<int>(text.size()));

  auto endLine = [&]() {
    wordStartKnown = false;
    lineStartKnown = false;
    wordStart = -1;
    lineStart = -1;
  };

  // skip counts the invalid letters passed so far and j the letters taken, so skip + j indexes
  // both text and letters.
  while (skip + j < limit) {
    int index = skip + j;
    bool finished = false;
    while (!letters[static_cast<size_t>(index)].definition.valid) {
      if (text[static_cast<size_t>(index)] == u'\n') {
        TextUtils::trimTrailingSpaces(word);
        word += u'\n';
        out += word;
        word.clear();
        endLine();
      }
      // Other characters without a letter are dropped from the text.
      ++skip;
      ++index;
      if (index >= limit) {
        finished = true;
        break;
      }
    }
    if (finished) break;

    const char16_t c = text[static_cast<size_t>(index)];
    const LaidOutLetter& letter = letters[static_cast<size_t>(index)];
    // Extents are measured from the line's start, in points times the user's x scale, to compare
    // with maxLineWidth_.
    if (!wordStartKnown) wordStart = xScale * letter.position.x;
    if (!lineStartKnown) lineStart = wordStart;

    if (TextUtils::isUnicodeSpace(c)) {
      word += c;
      out += word;
      word.clear();
      wordStartKnown = false;
      wordStart = -1;
      lineStartKnown = true;
    } else if (!TextUtils::isCjkUnicode(c) && !word.empty() && TextUtils::isCjkUnicode(word.back())) {
      out += word;
      word.clear();
      word += c;
      wordStartKnown = false;
      wordStart = -1;
      lineStartKnown = true;
    } else {
      const float right = xScale * (letter.position.x + letter.size.width) - lineStart;
      // Example: lineStart 0 and a letter at 90 with width 12 at scale 1 give 102, which does not
      // fit a maximum of 100.
      if (right <= maxWidth) {
        word += c;
        wordStartKnown = true;
        lineStartKnown = true;
      } else if (TextUtils::isCjkUnicode(c)) {
        TextUtils::trimTrailingSpaces(word);
        // A lone over-wide CJK character stays on its line so the loop still advances. Otherwise c
        // is examined again as the first letter of the next line.
        if (word.empty()) {
          word += c;
        } else {
          --j;  // c starts the next line
        }
        word += u'\n';
        out += word;
        word.clear();
        endLine();
      } else {
        // The word moves as a whole to the next line, which starts where the word does.
        word += c;
        TextUtils::trimTrailingSpaces(out);
        // When out is empty, the word starts the text and stays overlong, with no line feed before
        // it.
        if (!out.empty()) out += u'\n';
        wordStartKnown = true;
        lineStartKnown = false;
        lineStart = -1;
      }
    }
    ++j;
  }
  out += word;
  // Inserted and dropped characters shift every index, so lines and kernings are computed again
  // for the new text.
  label->utf16Text_ = out;
  label->countLines();
  label->computeKernings();
}

void LabelLayout::alignLines(Label* label) {
  // Node's own size accessors are used because Label::getContentSize lays the label out first.
  const Size& size = label->Node::getContentSize();
  if (label->boxWidth_ > size.width) label->Node::setContentSize(Size(label->boxWidth_, size.height));
  const float contentWidth = label->Node::getContentSize().width;

  const std::u16string& text = label->utf16Text_;
  std::vector<LaidOutLetter>& letters = label->letters_;
  const int letterCount = label->letterCount_;
  const int textLength = static_cast<int>(text.size());
  int lineLength = 0;
  int consumed = 0;
  int lineNumber = 0;
  // The loop runs to letterCount inclusive so that the last line, which has no line feed, is also
  // aligned.
  for (int index = 0; index <= letterCount; ++index) {
    const bool atEnd = index >= textLength;
    if (!atEnd && text[static_cast<size_t>(index)] != u'\n') {
      ++lineLength;
      continue;
    }
    if (atEnd && index < letterCount) break;
    if (lineLength == 0) {
      ++lineNumber;
      continue;
    }
    // Each earlier line feed holds its own letter entry: for "ab\ncd", the second line starts at 2
    // + 1 = 3.
    const int first = consumed + lineNumber;
    // The line ends at its last drawn letter: a carriage return or a missing glyph at the end of the line
    // takes no room.
    int last = first + lineLength - 1;
    while (last >= first && (last >= letterCount || !letters[static_cast<size_t>(last)].definition.valid)) {
      --last;
    }
    if (last >= first) {
      const LaidOutLetter& lastLetter = letters[static_cast<size_t>(last)];
      const float right = lastLetter.position.x + lastLetter.size.width;
      float shift = 0;
      if (label->hAlignment_ == TextHAlignment::Center) {
        // Example: a content width of 100 and a line ending at 60 give a shift of 20 for centre
        // and 40 for right alignment.
        shift = contentWidth / 2 - right / 2;
      } else if (label->hAlignment_ == TextHAlignment::Right) {
        shift = contentWidth - right;
      }
      if (shift != 0) {
        // The whole line moves, including its letters that are not valid.
        for (int k = first; k < first + lineLength && k < letterCount; ++k) {
          letters[static_cast<size_t>(k)].position.x += shift;
        }
      }
    }
    // The line is consumed whether or not it moved, so that later lines find their letters.
    consumed += lineLength;
    ++lineNumber;
    lineLength = 0;
  }
}

}  // namespace mirelo
