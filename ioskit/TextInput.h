#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ioskit/Geometry.h"
#include "ioskit/TextRange.h"

namespace ioskit {

// What a view that takes typed text answers to: the keyboard types into it (insertText, deleteBackward),
// an input method composes in it (marked text), and both may ask where its text and caret are. A view
// that is a TextInput brings the keyboard up when it becomes the first responder and down when it
// resigns. Empty answers (nullopt) stand for "no such position or range".
class TextInput {
 public:
  enum class Autocapitalization { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };

  virtual ~TextInput() = default;

  // Typing.
  virtual bool hasText() = 0;
  virtual void insertText(const std::string& text) = 0;
  virtual void deleteBackward() = 0;
  virtual Autocapitalization autocapitalizationType() = 0;

  // Composition: text an input method shows before it is committed; unmarking commits it.
  virtual void setMarkedText(const std::string& text, TextRange selectedRange) = 0;
  virtual void unmarkText() = 0;
  virtual std::optional<TextRange> markedTextRange() = 0;

  // Ranges and positions.
  virtual std::optional<TextRange> selectedTextRange() = 0;
  virtual void setSelectedTextRange(std::optional<TextRange> range) = 0;
  virtual std::string textInRange(const TextRange& range) = 0;
  virtual void replaceRange(const TextRange& range, const std::string& text) = 0;
  virtual std::optional<TextRange> textRangeFromPosition(TextPosition from, TextPosition to) = 0;
  virtual std::optional<TextPosition> positionFromPosition(TextPosition position, long offset) = 0;
  virtual std::optional<TextPosition> positionFromPosition(TextPosition position, TextDirection direction,
                                                           long offset) = 0;
  virtual std::optional<TextPosition> positionWithinRange(const TextRange& range, TextDirection farthest) = 0;
  virtual std::optional<TextRange> characterRangeByExtendingPosition(TextPosition position,
                                                                     TextDirection direction) = 0;
  // Ordering: negative, 0 or positive as the first position lies before, at or after the second.
  virtual int comparePosition(TextPosition position, TextPosition other) = 0;
  virtual long offsetFromPosition(TextPosition from, TextPosition to) = 0;
  virtual WritingDirection baseWritingDirectionForPosition(TextPosition position, TextDirection direction) = 0;
  virtual void setBaseWritingDirection(WritingDirection direction, const TextRange& range) = 0;

  // Geometry, in the view's points.
  virtual std::optional<Rect> firstRectForRange(const TextRange& range) = 0;
  virtual Rect caretRectForPosition(TextPosition position) = 0;
  virtual std::vector<Rect> selectionRectsForRange(const TextRange& range) = 0;
  virtual std::optional<TextPosition> closestPositionToPoint(Point point) = 0;
  virtual std::optional<TextPosition> closestPositionToPoint(Point point, const TextRange& within) = 0;
  virtual std::optional<TextRange> characterRangeAtPoint(Point point) = 0;
};

}  // namespace ioskit
