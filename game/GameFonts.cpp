/*
 * Creates each of the game's text labels from a font file with a zero-size box, left and top
 * aligned, and logs the font and the text when that fails.
 */
#include "game/GameFonts.h"

#include "mirelo/foundation/Log.h"
#include "mirelo/text/Label.h"

namespace pelvarin {

mirelo::Label* makeLabel(const std::string& text, float fontSize, const char* fontFile) {
  mirelo::Label* label =
      mirelo::Label::createFromFontFile(text, fontFile, fontSize, mirelo::Size::ZERO,
                                        mirelo::TextHAlignment::Left, mirelo::TextVAlignment::Top);
  if (!label)
    mirelo::logMessage("The font %s could not be loaded for the text \"%s\"", fontFile, text.c_str());
  return label;
}

}  // namespace pelvarin
