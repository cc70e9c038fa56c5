#include "mirelo/platform/Device.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "ioskit/text/Font.h"
#include "ioskit/text/TextDrawing.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/platform/ios/MRAccelerometerDispatcher.h"

namespace mirelo {

namespace {

// "fonts/AvenirNextCondensed-Medium.ttf" -> "AvenirNextCondensed-Medium": fonts are asked for by name, and a
// label may name its font by the file that holds it.
std::string fontNameFromPath(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// A requested side of the box: 0 for none, else whole pixels. Negative, non-finite and oversized values are
// refused rather than wrapped into huge unsigned sizes.
bool requestedSide(float value, const char* which, unsigned& out) {
  if (!std::isfinite(value) || value < 0 || value >= static_cast<float>(Device::kMaxTextBitmapSide)) {
    logMessage("Device::rasterizeText: requested %s %g refused", which, static_cast<double>(value));
    return false;
  }
  out = static_cast<unsigned>(value);
  return true;
}

ioskit::Color colorOf(const ColorRGB& c, uint8_t alpha) {
  return {c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha / 255.0};
}

}  // namespace

void Device::setAccelerometerEnabled(bool enabled) {
  MRAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerEnabled(enabled);
}

void Device::setAccelerometerInterval(float seconds) {
  MRAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerInterval(seconds);
}

namespace {

// Everything rasterizeText decides before it reserves the bitmap.
struct TextLayout {
  std::shared_ptr<ioskit::Font> font;
  Device::TextBitmapSize size;
  int stroke = 0;
  int verticalOffset = 0;
  int horizontalAlignment = 0;
  double boxWidth = 0;
  double boxHeight = 0;
};

bool layOutText(const char* text, const SystemFontDefinition& definition, int alignment, TextLayout& layout) {
  if (!text) return false;

  std::string name = fontNameFromPath(definition.fontName);
  layout.font = ioskit::Font::fontWithName(name, definition.fontSize);
  if (!layout.font) layout.font = ioskit::Font::systemFontOfSize(definition.fontSize);
  if (!layout.font) return false;

  unsigned requestedWidth = 0, requestedHeight = 0;
  if (!requestedSide(definition.dimensions.width, "width", requestedWidth) ||
      !requestedSide(definition.dimensions.height, "height", requestedHeight)) {
    return false;
  }
  if (definition.strokeEnabled) {
    if (!std::isfinite(definition.strokeSize) || definition.strokeSize < 0 ||
        definition.strokeSize >= static_cast<float>(Device::kMaxTextBitmapSide)) {
      logMessage("Device::rasterizeText: stroke size %g refused", static_cast<double>(definition.strokeSize));
      return false;
    }
    layout.stroke = static_cast<int>(std::ceil(definition.strokeSize));
  }

  // A side of 0 measures without a limit on that side.
  constexpr double kUnbounded = 2147483647.0;
  ioskit::Size constraint{requestedWidth ? requestedWidth : kUnbounded,
                          requestedHeight ? requestedHeight : kUnbounded};
  ioskit::Size measured = ioskit::measureText(text, constraint, *layout.font);
  float measuredWidth = std::ceil(static_cast<float>(measured.width));
  float measuredHeight = std::ceil(static_cast<float>(measured.height));

  int verticalAlignment = (alignment >> 4) & 0x0F;
  layout.horizontalAlignment = alignment & 0x0F;
  if (requestedHeight > measuredHeight && verticalAlignment != 1) {
    float difference = static_cast<float>(requestedHeight) - measuredHeight;
    layout.verticalOffset = static_cast<int>(verticalAlignment == 3 ? difference / 2 : difference);
  }

  layout.boxWidth = requestedWidth && requestedWidth > measuredWidth ? requestedWidth : measuredWidth;
  layout.boxHeight = requestedHeight && requestedHeight > measuredHeight ? requestedHeight : measuredHeight;
  const double bitmapWidth = layout.boxWidth + 2.0 * layout.stroke;
  const double bitmapHeight = layout.boxHeight + 2.0 * layout.stroke;
  if (bitmapWidth < 1 || bitmapHeight < 1) return false;  // nothing to draw
  if (bitmapWidth >= Device::kMaxTextBitmapSide || bitmapHeight >= Device::kMaxTextBitmapSide) {
    logMessage("Device::rasterizeText: a bitmap of %.0f x %.0f pixels is too large", bitmapWidth,
               bitmapHeight);
    return false;
  }
  layout.size.width = static_cast<int>(bitmapWidth);
  layout.size.height = static_cast<int>(bitmapHeight);
  // In size_t: a bitmap of more than 2 GB must not wrap into a small block.
  layout.size.byteLength =
      static_cast<size_t>(layout.size.width) * static_cast<size_t>(layout.size.height) * 4;
  return true;
}

}  // namespace

bool Device::measureTextBitmap(const char* text, const SystemFontDefinition& definition, int alignment,
                               TextBitmapSize& size) {
  TextLayout layout;
  if (!layOutText(text, definition, alignment, layout)) return false;
  size = layout.size;
  return true;
}

ByteBuffer Device::rasterizeText(const char* text, const SystemFontDefinition& definition, int alignment,
                                 int& width, int& height, bool& premultiplied) {
  ByteBuffer result;
  TextLayout layout;
  if (!layOutText(text, definition, alignment, layout)) return result;
  const int w = layout.size.width;
  const int h = layout.size.height;
  auto* block = static_cast<unsigned char*>(std::calloc(layout.size.byteLength, 1));
  if (!block) {
    logMessage("Device::rasterizeText: no memory for a bitmap of %d x %d pixels", w, h);
    return result;
  }

  ioskit::BitmapContext context(block, w, h);
  // The stroke's margin surrounds the text on every side: the text is drawn in the box (or its own size)
  // moved in by the margin, so an outline is not cut at the left or right edge whatever the alignment, and
  // lines wrap at the width they were measured at.
  const int stroke = layout.stroke;
  context.translate(stroke, stroke);
  ioskit::TextAttributes attributes;
  attributes.font = layout.font;
  attributes.alignment = layout.horizontalAlignment == 2   ? ioskit::TextAlignment::Right
                         : layout.horizontalAlignment == 3 ? ioskit::TextAlignment::Center
                                                           : ioskit::TextAlignment::Left;
  attributes.foreground = colorOf(definition.fontFillColor, definition.fontAlpha);
  ioskit::Rect rect{{0, static_cast<double>(layout.verticalOffset)}, {layout.boxWidth, layout.boxHeight}};

  if (stroke > 0 && definition.strokeSize > 0) {
    // The stroke pass outlines the glyphs only (a positive stroke width); the fill goes over its inner half.
    ioskit::TextAttributes outline = attributes;
    outline.strokeColor = colorOf(definition.strokeColor, definition.strokeAlpha);
    outline.strokeWidth = static_cast<double>(definition.strokeSize) / definition.fontSize * 100.0;
    ioskit::drawText(context, text, rect, outline);
  }
  ioskit::drawText(context, text, rect, attributes);

  width = w;
  height = h;
  result.fastSet(block, static_cast<int64_t>(layout.size.byteLength));
  premultiplied = true;
  return result;
}

}  // namespace mirelo
