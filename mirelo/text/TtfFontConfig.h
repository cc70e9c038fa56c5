#pragma once

#include <cstdint>
#include <string>

#include "mirelo/text/Font.h"

namespace mirelo {

// How a label draws with a TrueType font.
struct TtfFontConfig {
  std::string fontFilePath;
  // Pixels before content scaling.
  int32_t fontSize = 12;
  GlyphSet glyphs = GlyphSet::DYNAMIC;
  // UTF-8, not owned; only read while an atlas is made.
  const char* customGlyphs = nullptr;
  bool distanceFieldEnabled = false;
  // Pixels; 0 for none.
  int32_t outlineSize = 0;
};

}  // namespace mirelo
