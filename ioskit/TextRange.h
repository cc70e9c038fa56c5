#pragma once

namespace ioskit {

// Places and stretches in a text-input view's text, as the keyboard and the input methods address them:
// offsets in the view's own measure (the engine's text views count nothing, so every answer is empty).
struct TextPosition {
  long offset = 0;
  bool operator==(const TextPosition&) const = default;
};

struct TextRange {
  TextPosition start;
  TextPosition end;
  bool isEmpty() const { return start == end; }
  bool operator==(const TextRange&) const = default;
};

// Which way to move or extend from a position.
enum class TextDirection { Right, Left, Up, Down };
// Which way a stretch of text runs; Natural leaves it to the text.
enum class WritingDirection { Natural = -1, LeftToRight = 0, RightToLeft = 1 };

}  // namespace ioskit
