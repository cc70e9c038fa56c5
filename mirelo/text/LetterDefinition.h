#pragma once

#include <cstdint>

namespace mirelo {

// One character of a font atlas: where its image lies in which page, and how it is placed and advanced.
struct LetterDefinition {
  // The UTF-16 code unit.
  char16_t character = 0;
  // Top-left corner and size of the glyph image in its page, points.
  float u = 0;
  float v = 0;
  float width = 0;
  float height = 0;
  // Pen-relative placement, pixels: x from the pen position, y downwards from the line top.
  float offsetX = 0;
  float offsetY = 0;
  // Index of the page texture.
  int32_t page = 0;
  // Whether the letter can be drawn and advanced.
  bool valid = false;
  // Pen advance, pixels.
  int32_t xAdvance = 0;
};

}  // namespace mirelo
