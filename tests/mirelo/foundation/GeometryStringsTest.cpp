/*
 * Checks the text-to-geometry parsers. A braced pair "{a,b}" becomes a point or size, and a pair
 * of pairs becomes a rect. Text outside the outer braces is ignored, and any malformed input gives
 * zero values rather than partial ones. splitBracedPair overwrites its output vector, leaving it
 * empty on failure.
 */
#include "mirelo/foundation/GeometryStrings.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace mirelo {
namespace {

// Parsed values are compared exactly, component by component.
std::vector<float> parts(const Vec2& v) {
  // Results are turned into float vectors so EXPECT_EQ compares every component exactly and prints
  // all of them on failure.
  return {v.x, v.y};
}
std::vector<float> parts(const Size& s) {
  return {s.width, s.height};
}
std::vector<float> parts(const Rect& r) {
  return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

TEST(GeometryStrings, SplitBracedPair) {
  // Pre-filled with "stale" to prove success replaces the contents and failure leaves the vector
  // empty, with nothing kept from before.
  std::vector<std::string> pieces = {"stale"};
  EXPECT_TRUE(splitBracedPair("a{ 1 ,2.5}b", pieces));
  EXPECT_EQ(pieces, (std::vector<std::string>{" 1 ", "2.5"}));
  for (const char* bad : {"", "{}", "}1,2{", "{1,2", "1,2}", "{1,2,3}", "{1,}", "{,2}", "{{1,2}}", "{1}"}) {
    pieces = {"stale"};
    EXPECT_FALSE(splitBracedPair(bad, pieces)) << bad;
    EXPECT_TRUE(pieces.empty()) << bad;
  }
}

TEST(GeometryStrings, PointAndSize) {
  struct Case {
    const char* text;
    float x;
    float y;
  };
  // The same text goes to both parsers, so points and sizes must accept and reject exactly the
  // same inputs; every malformed case expects (0, 0).
  const std::vector<Case> cases = {
      {"{1.5,2}", 1.5f, 2.0f},
      {"x{ 3 , 4 }y", 3.0f, 4.0f},
      {"{-7,0.123456789}", -7.0f, 0.1234567f},
      {"{1,2,3}", 0, 0},
      {"{1,}", 0, 0},
      {"{{1,2}}", 0, 0},
      {"", 0, 0},
      {"{a,b}", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parts(pointFromString(c.text)), parts(Vec2(c.x, c.y))) << c.text;
    EXPECT_EQ(parts(sizeFromString(c.text)), parts(Size(c.x, c.y))) << c.text;
  }
}

TEST(GeometryStrings, Rect) {
  struct Case {
    const char* text;
    Rect rect;
  };
  const std::vector<Case> cases = {
      {"{{1,2},{3,4}}", Rect(1, 2, 3, 4)},
      {" {{ -1.5 , 2 } , { 30,40 }} tail", Rect(-1.5f, 2, 30, 40)},
      {"{{1,2},{3}}", Rect::ZERO},
      {"{1,2}", Rect::ZERO},
      {"{{1,2}{3,4}}", Rect::ZERO},
      {"{{1,2,5},{3,4}}", Rect::ZERO},
      {"}}}{", Rect::ZERO},
      {"", Rect::ZERO},
  };
  for (const auto& c : cases) EXPECT_EQ(parts(rectFromString(c.text)), parts(c.rect)) << c.text;
}

// Numbers beyond the float range saturate rather than overflow the conversion.
TEST(GeometryStrings, HugeNumbersSaturate) {
  // 1e300 is far above the largest float, so each component becomes an infinity of the matching
  // sign instead of an undefined conversion.
  const Vec2 point = pointFromString("{1e300,-1e300}");
  EXPECT_EQ(point.x, std::numeric_limits<float>::infinity());
  EXPECT_EQ(point.y, -std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace mirelo
