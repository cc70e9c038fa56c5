#pragma once

#include <cstdint>
#include <functional>

namespace mirelo {
class Texture2D;
}

namespace mirelo::test {

// Pixel colour as 0xRRGGBBAA, at (x, y) from the top left.
using PixelFunction = std::function<uint32_t(int x, int y)>;

// An RGBA8888 texture of w x h pixels (content size the same in points), sampled without filtering,
// autoreleased; a GL context must be current. A premultiplied one is made through an image, as decoded files
// are, so that it carries that flag.
Texture2D* makePixelTexture(int w, int h, const PixelFunction& colour, bool premultiplied = false);

}  // namespace mirelo::test
