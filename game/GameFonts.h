#pragma once

#include <string>

namespace mirelo {
class Label;
}

namespace pelvarin {

// The typeface of the top bar and the money popup.
inline constexpr const char* kHudFont = "fonts/AvenirNextCondensed-Medium.ttf";
// The goal screen's and the shop's titles.
inline constexpr const char* kTitleFont = "fonts/Gloucester-mt-extra-condensed.ttf";
// The shop's prices, hint and descriptions, drawn as system-font text.
inline constexpr const char* kTextFont = "Marker Felt.ttf";

// A TrueType label as the game makes all of its texts: no box, left and top aligned. Null, with a log
// line naming the font, when the font cannot be loaded.
mirelo::Label* makeLabel(const std::string& text, float fontSize, const char* fontFile = kHudFont);

}  // namespace pelvarin
