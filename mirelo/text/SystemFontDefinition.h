#pragma once

#include <cstdint>
#include <string>

#include "mirelo/foundation/ColorRGB.h"
#include "mirelo/foundation/Size.h"
#include "mirelo/text/TextAlignment.h"

namespace mirelo {

// The style of text drawn with a platform font: what the platform's text rasteriser is handed.
struct SystemFontDefinition {
  std::string fontName;
  int32_t fontSize = 0;
  TextHAlignment alignment = TextHAlignment::Center;
  TextVAlignment vertAlignment = TextVAlignment::Top;
  // 0 on a side: as large as the text needs on that side.
  Size dimensions{0, 0};
  ColorRGB fontFillColor = ColorRGB::WHITE;
  uint8_t fontAlpha = 255;

  bool shadowEnabled = false;
  Size shadowOffset{0, 0};
  float shadowBlur = 0;
  float shadowOpacity = 0;

  bool strokeEnabled = false;
  ColorRGB strokeColor = ColorRGB::BLACK;
  uint8_t strokeAlpha = 255;
  float strokeSize = 0;
};

}  // namespace mirelo
