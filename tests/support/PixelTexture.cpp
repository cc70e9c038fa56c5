/*
 * Builds a texture from a per-pixel colour function. Each 0xRRGGBBAA value is unpacked into RGBA
 * bytes, which are uploaded either through an Image or directly.
 */
#include "tests/support/PixelTexture.h"

#include <vector>

#include "mirelo/platform/Image.h"
#include "mirelo/render/Texture2D.h"

namespace mirelo::test {

Texture2D* makePixelTexture(int w, int h, const PixelFunction& colour, bool premultiplied) {
  std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t c = colour(x, y);
      uint8_t* p = &pixels[static_cast<size_t>((y * w + x) * 4)];
      // Red is the top byte, so 0xFF0000FF gives the bytes 255, 0, 0, 255.
      p[0] = static_cast<uint8_t>(c >> 24);
      p[1] = static_cast<uint8_t>(c >> 16);
      p[2] = static_cast<uint8_t>(c >> 8);
      p[3] = static_cast<uint8_t>(c);
    }
  }
  auto* texture = new Texture2D();
  // Only the image path passes the flag set to true. The direct path gives a content size equal to
  // the pixel size.
  if (premultiplied) {
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()), w, h, 8, true);
    texture->initFromImage(image);
    image->release();
  } else {
    texture->initFromData(pixels.data(), pixels.size(), PixelFormat::RGBA8888, w, h,
                          Size(static_cast<float>(w), static_cast<float>(h)));
  }
  // Alias parameters sample without filtering, so each texel stays exact.
  texture->setAliasTexParameters();
  texture->autorelease();
  return texture;
}

}  // namespace mirelo::test
