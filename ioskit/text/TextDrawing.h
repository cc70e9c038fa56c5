#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ioskit/Geometry.h"

namespace ioskit {

class Font;

// A colour with components from 0 to 1, not premultiplied.
struct Color {
  double r = 0, g = 0, b = 0, a = 1;
};

// Premultiplied RGBA8888 pixels, rows top first, drawn into memory the caller owns. Drawing composites
// source-over and is clipped to the bitmap. Coordinates are in pixels, origin top left, y down, moved by the
// translation.
class BitmapContext {
 public:
  // Null pixels or sizes below 1 make an invalid context that draws nothing.
  BitmapContext(uint8_t* pixels, int width, int height);

  bool isValid() const { return pixels_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  size_t bytesPerRow() const { return static_cast<size_t>(width_) * 4; }
  uint8_t* data() const { return pixels_; }

  void translate(double dx, double dy) {
    tx_ += dx;
    ty_ += dy;
  }
  Point translation() const { return {tx_, ty_}; }

  // Source-over of a colour through an 8-bit coverage mask whose top-left pixel lands at (x, y) in pixels
  // (the translation is not applied: callers place masks themselves).
  void compositeMask(const uint8_t* mask, int maskWidth, int maskRows, int pitch, int x, int y,
                     const Color& color);

 private:
  uint8_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  double tx_ = 0;
  double ty_ = 0;
};

enum class TextAlignment : int { Left = 0, Center = 1, Right = 2 };

// How text is drawn. strokeWidth is a percentage of the font's size: 0 fills the glyphs with the foreground
// colour, a positive width only strokes their outlines with the stroke colour, a negative one strokes and
// fills. The stroke is centred on the outline, so half of it lies outside the glyph.
struct TextAttributes {
  std::shared_ptr<const Font> font;
  TextAlignment alignment = TextAlignment::Left;
  Color foreground{0, 0, 0, 1};
  Color strokeColor{0, 0, 0, 1};
  double strokeWidth = 0;
};

// The size the text takes when wrapped by words to the constraint's width, keeping the lines that fit in its
// height: width of the widest line, number of lines times the line height. Fractional; callers round.
Size measureText(const std::string& utf8, Size constraint, const Font& font);

// Draws the text into the rectangle (after the context's translation): laid out as measureText lays it out
// for the rectangle's size, each line aligned within the rectangle's width, the first line's top at the
// rectangle's top. Line origins are whole pixels; glyphs within a line keep their fractional positions.
// False when there is nothing to draw with (no font, invalid context).
bool drawText(BitmapContext& context, const std::string& utf8, Rect rect, const TextAttributes& attributes);

}  // namespace ioskit
