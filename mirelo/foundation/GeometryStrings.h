#pragma once

#include <string>
#include <vector>

#include "mirelo/foundation/Rect.h"
#include "mirelo/foundation/Size.h"
#include "mirelo/foundation/Vec2.h"

namespace mirelo {

// Parsers of the geometry strings in sprite-sheet property lists: {x,y}, {w,h} and {{x,y},{w,h}}.
// Malformed text gives the zero value; text outside the outer braces is ignored.

// Takes the text between the first '{' and the first '}' and splits it at ','. Succeeds only with exactly
// two non-empty pieces and no nested brace; pieces is empty on failure.
bool splitBracedPair(const std::string& text, std::vector<std::string>& pieces);

Vec2 pointFromString(const std::string& text);
Size sizeFromString(const std::string& text);
Rect rectFromString(const std::string& text);

}  // namespace mirelo
