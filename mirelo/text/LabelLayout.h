#pragma once

namespace mirelo {

class Label;

// The text layout of a label that draws from a font atlas: where each character's quad goes, where lines
// break when they pass the label's maximum line width, and how lines sit in the label's box.
class LabelLayout {
 public:
  // Places every character of the current text: the letters, the letter count and the content size.
  static void placeLetters(Label* label);
  // Rebuilds the text with line feeds where lines pass the maximum line width (the letters are then
  // placed again by the caller).
  static void wrapLines(Label* label);
  // Widens the content to the box and moves each line for centre or right alignment.
  static void alignLines(Label* label);
};

}  // namespace mirelo
