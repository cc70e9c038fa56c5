#pragma once

#include <cstdint>
#include <vector>

namespace mirelo {

// A signed distance field of an 8-bit coverage image of width x height pixels, as bytes of
// (width + 2 spread) x (height + 2 spread), rows top first, with the image centred in the margin. 128 marks
// the edge, larger values lie inside the glyph, and one pixel of distance is 16 levels.
std::vector<uint8_t> makeDistanceField(const uint8_t* image, int width, int height, int spread);

}  // namespace mirelo
