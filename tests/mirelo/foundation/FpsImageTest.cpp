#include "mirelo/foundation/FpsImage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <set>
#include <vector>

namespace mirelo {
namespace {

// The statistics labels cut this strip into 12 by 32 cells from '.' onward, so the layout is checked on
// the decoded pixels: size, a visible glyph in every digit cell, and no two digits alike.
TEST(FpsImage, IsAGlyphStripOfTheExpectedLayout) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, fpsImageData, fpsImageDataLength()));
  EXPECT_EQ(image.width, 999u);
  EXPECT_EQ(image.height, 54u);
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));

  auto cell = [&](char ch) {
    std::vector<unsigned char> alpha;
    const int column = (ch - '.') * 12;
    for (int y = 0; y < 32; ++y) {
      for (int x = column; x < column + 12; ++x) alpha.push_back(pixels[(y * 999 + x) * 4 + 3]);
    }
    return alpha;
  };
  std::set<std::vector<unsigned char>> digits;
  for (char ch : {'.', '/', ':', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'G', 'L', 'a', 's'}) {
    const auto alpha = cell(ch);
    int opaque = 0;
    for (unsigned char a : alpha) opaque += a > 128;
    EXPECT_GT(opaque, 4) << ch;
    if (ch >= '0' && ch <= '9') digits.insert(alpha);
  }
  EXPECT_EQ(digits.size(), 10u);
}

}  // namespace
}  // namespace mirelo
