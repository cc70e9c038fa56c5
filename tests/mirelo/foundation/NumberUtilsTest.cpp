#include "mirelo/foundation/NumberUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace mirelo {
namespace {

TEST(StringToDouble, ParsesWithAtMostSevenDecimals) {
  const std::vector<std::pair<const char*, double>> cases = {
      {"12", 12.0},
      {"0.123456789", 0.1234567},
      {"-3.5", -3.5},
      {" 4", 4.0},
      {"1.5e3", 1500.0},
      {"abc", 0.0},
      {"", 0.0},
      {"7.1234567", 7.1234567},
      {"2.12345678e2", 2.1234567},  // the cut also drops an exponent past the seventh decimal
  };
  for (const auto& [text, expected] : cases) EXPECT_DOUBLE_EQ(stringToDouble(text), expected) << text;
  EXPECT_EQ(stringToDouble(nullptr), 0.0);
}

TEST(StringToDouble, OutOfRangeIsDefined) {
  EXPECT_EQ(stringToDouble("1e999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(stringToDouble("-1e999"), -std::numeric_limits<double>::infinity());
}

// Texts of 256 bytes and more are read only up to the buffer's size; the exact-size heap block lets the
// address sanitizer catch any read past the text's terminator.
TEST(StringToDouble, LongTextsStayInBounds) {
  for (size_t length : {255u, 256u, 300u}) {
    std::vector<char> text(length + 1, '1');
    text[length] = '\0';
    const double value = stringToDouble(text.data());
    EXPECT_TRUE(std::isfinite(value)) << length;
    EXPECT_GT(value, 1e254) << length;
  }
  // A point near the end of the buffer: no cut past the buffer.
  std::string text(250, '2');
  text += ".5";
  text.append(300, '3');
  EXPECT_GT(stringToDouble(text.c_str()), 2e249);
}

TEST(NextPowerOfTwo, Table) {
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {1, 1},
      {2, 2},
      {3, 4},
      {4, 4},
      {5, 8},
      {1025, 2048},
      {-5, 0},
      {0, 0},
      {(1 << 30) - 1, 1 << 30},
      {1 << 30, 1 << 30},
      {(1 << 30) + 1, 0},
      {std::numeric_limits<int32_t>::max(), 0},
      {std::numeric_limits<int32_t>::min(), 0},
  };
  for (const auto& [n, expected] : cases) EXPECT_EQ(nextPowerOfTwo(n), expected) << n;
}

}  // namespace
}  // namespace mirelo
