/*
 * Rasterizes laid-out text into a premultiplied RGBA bitmap with FreeType. drawText builds a
 * TextLayout for the rectangle and places each line by alignment and by the context's translation.
 * For each non-blank glyph it calls drawGlyph, which loads the unhinted outline, shifts it by the
 * pen's sub-pixel fraction and optionally strokes it. drawGlyph then renders an 8-bit coverage
 * mask and hands it to BitmapContext::compositeMask to blend. measureText runs the same layout
 * without drawing, so measured and drawn text agree.
 */
#include "ioskit/text/TextDrawing.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>

#include "ioskit/text/Font.h"
#include "ioskit/text/TextLayout.h"

namespace ioskit {

// Any bad argument leaves pixels_ null with zero sizes, so isValid is false and compositeMask
// returns at once.
BitmapContext::BitmapContext(uint8_t* pixels, int width, int height) {
  if (pixels && width > 0 && height > 0) {
    pixels_ = pixels;
    width_ = width;
    height_ = height;
  }
}

// The colour is premultiplied once, then scaled by each mask byte. Example: red at alpha 0.5 gives
// src {127.5, 0, 0, 127.5}. At full coverage keep is 0.5, so an opaque white pixel becomes r 255,
// g and b 127.5 rounded to 128, and a 255.
void BitmapContext::compositeMask(const uint8_t* mask, int maskWidth, int maskRows, int pitch, int x, int y,
                                  const Color& color) {
  if (!pixels_ || !mask || maskWidth <= 0 || maskRows <= 0) return;
  double a = std::clamp(color.a, 0.0, 1.0);
  const double src[4] = {std::clamp(color.r, 0.0, 1.0) * a * 255.0, std::clamp(color.g, 0.0, 1.0) * a * 255.0,
                         std::clamp(color.b, 0.0, 1.0) * a * 255.0, a * 255.0};
  // Intersects the mask's rectangle with the bitmap, so a mask partly off any edge draws only its
  // visible part and one wholly off draws nothing.
  int x0 = std::max(0, x), x1 = std::min(width_, x + maskWidth);
  int y0 = std::max(0, y), y1 = std::min(height_, y + maskRows);
  for (int py = y0; py < y1; ++py) {
    // Mask rows and columns are indexed from the mask's own origin (py - y, px - x), so clipping
    // on the left or top skips into the mask rather than shifting it.
    const uint8_t* row = mask + static_cast<ptrdiff_t>(py - y) * pitch;
    uint8_t* out = pixels_ + static_cast<size_t>(py) * bytesPerRow() + static_cast<size_t>(x0) * 4;
    for (int px = x0; px < x1; ++px, out += 4) {
      uint8_t m = row[px - x];
      // Zero coverage leaves the destination untouched, which skips most of a glyph's empty box.
      if (m == 0) continue;
      double coverage = m / 255.0;
      double keep = 1.0 - a * coverage;
      for (int k = 0; k < 4; ++k) {
        double v = src[k] * coverage + out[k] * keep;
        out[k] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
      }
    }
  }
}

// Builds the same layout that drawText uses, so the measured size matches what is drawn for that
// constraint.
Size measureText(const std::string& utf8, Size constraint, const Font& font) {
  return TextLayout(font, utf8, constraint.width, constraint.height).size();
}

namespace {

// Renders one glyph, its outline moved right by a fraction of a pixel, and composites it with its pen origin
// at (penX, baselineY): filled, or stroked with the stroker when one is given.
void drawGlyph(BitmapContext& context, FT_Face face, unsigned glyph, int penX, double fraction, int baselineY,
               FT_Stroker stroker, const Color& color) {
  // Unhinted outlines keep the fractional positions from the layout meaningful, and
  // FT_LOAD_NO_BITMAP avoids embedded bitmaps, which could not be shifted or stroked; any
  // non-outline glyph is skipped.
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return;
  FT_Glyph image = nullptr;
  if (FT_Get_Glyph(face->glyph, &image) != 0) return;
  // FreeType positions are 26.6 fixed point. A fraction of 0.7 px becomes lround(44.8) = 45
  // sixty-fourths.
  FT_Vector delta{static_cast<FT_Pos>(std::lround(fraction * 64)), 0};
  if (delta.x != 0) FT_Glyph_Transform(image, nullptr, &delta);
  // With destroy set, the stroked outline replaces image.
  if (stroker && FT_Glyph_Stroke(&image, stroker, 1) != 0) {
    FT_Done_Glyph(image);
    return;
  }
  // Rendering also replaces image, now a bitmap glyph; origin null means the shift applied above
  // is kept as is.
  if (FT_Glyph_To_Bitmap(&image, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
    auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(image);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    // Only 8-bit gray masks with rows top first are composited, matching what compositeMask reads.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.pitch > 0) {
      // top is the bitmap's height above the baseline, so its first row lands at baselineY - top.
      context.compositeMask(bitmap.buffer, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows),
                            bitmap.pitch, penX + bitmapGlyph->left, baselineY - bitmapGlyph->top, color);
    }
  }
  FT_Done_Glyph(image);
}

// Blank code points, including the zero width space, are skipped when drawing; the following
// glyphs keep their layout positions, so the room blanks take stays.
bool isBlank(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x3000 || (c >= 0x2000 && c <= 0x200B);
}

}  // namespace

// Returns false before allocating anything, so an invalid context or missing font leaves the
// bitmap untouched.
bool drawText(BitmapContext& context, const std::string& utf8, Rect rect, const TextAttributes& attributes) {
  if (!context.isValid() || !attributes.font) return false;
  const Font& font = *attributes.font;
  TextLayout layout(font, utf8, rect.size.width, rect.size.height);

  FT_Stroker stroker = nullptr;
  // strokeWidth 0, NaN or infinite fills only; positive strokes only; negative does both.
  bool stroke = attributes.strokeWidth != 0 && std::isfinite(attributes.strokeWidth);
  bool fill = attributes.strokeWidth <= 0 || !stroke;
  if (stroke) {
    // The width is a percentage of the point size, and the stroker takes a radius. Example: 3 on a
    // 20 pt font gives 0.6, so the radius is 0.3 × 64 = 19.2, rounded to 19.
    double lineWidth = std::fabs(attributes.strokeWidth) / 100.0 * font.pointSize();
    if (FT_Stroker_New(freeTypeLibrary(), &stroker) != 0) return false;
    // Round joins would soften corners; mitred joins with a limit of 10 are what outlines of text get.
    FT_Stroker_Set(stroker, static_cast<FT_Fixed>(std::lround(lineWidth / 2 * 64)), FT_STROKER_LINECAP_BUTT,
                   FT_STROKER_LINEJOIN_MITER, static_cast<FT_Fixed>(10) << 16);
  }

  // compositeMask does not apply the translation, so it is folded into the line positions here.
  Point t = context.translation();
  double top = rect.origin.y + t.y;
  const auto& lines = layout.lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    const LaidOutLine& line = lines[i];
    double offset = 0;
    // The offset goes negative when a line is wider than the rectangle, pushing it past the left
    // edge. Example: width 100 and a line of 60 centre at offset 20.
    if (attributes.alignment == TextAlignment::Center) offset = (rect.size.width - line.width) / 2;
    if (attributes.alignment == TextAlignment::Right) offset = rect.size.width - line.width;
    int originX = static_cast<int>(std::lround(rect.origin.x + t.x + offset));
    int baseline =
        static_cast<int>(std::lround(top + static_cast<double>(i) * layout.lineHeight() + font.ascender()));
    // Fill first, then the stroke over it, as a fill-and-stroke of each glyph would come out.
    for (int pass = 0; pass < 2; ++pass) {
      bool stroking = pass == 1;
      if ((stroking && !stroke) || (!stroking && !fill)) continue;
      for (const PlacedGlyph& g : line.glyphs) {
        if (isBlank(g.codePoint)) continue;
        // The pen's whole pixels join the line origin, and the rest becomes the outline shift.
        // Example: x 12.7 gives +12 and 0.7.
        double whole = std::floor(g.x);
        drawGlyph(context, font.face(), g.glyph, originX + static_cast<int>(whole), g.x - whole, baseline,
                  stroking ? stroker : nullptr, stroking ? attributes.strokeColor : attributes.foreground);
      }
    }
  }
  // The stroker is created only when stroking, and it is released only after every line has used
  // it.
  if (stroker) FT_Stroker_Done(stroker);
  return true;
}

}  // namespace ioskit
