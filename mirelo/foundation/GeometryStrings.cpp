/*
 * Turns brace-delimited text into points, sizes and rectangles. splitBracedPair extracts one {a,b}
 * group and splits it, and the three public parsers call it. Each piece is then converted by
 * numberOf, which maps doubles beyond the float range to infinities. Any failure gives the type's
 * zero value.
 */
#include "mirelo/foundation/GeometryStrings.h"

#include <cmath>
#include <limits>

#include "mirelo/foundation/NumberUtils.h"

namespace mirelo {
namespace {

// A double beyond the float range does not convert to float (undefined behaviour); such a number in a
// property list saturates instead.
float numberOf(const std::string& piece) {
  const double value = stringToDouble(piece.c_str());
  constexpr double kMax = std::numeric_limits<float>::max();
  // A NaN would fail both comparisons below anyway; it is returned as a quiet NaN before them.
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value > kMax) return std::numeric_limits<float>::infinity();
  if (value < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

}  // namespace

bool splitBracedPair(const std::string& text, std::vector<std::string>& pieces) {
  pieces.clear();
  if (text.empty()) return false;
  const size_t open = text.find('{');
  const size_t close = text.find('}');
  // A '}' before the first '{' fails here. Only the first pair is used, so "{1,2}{3,4}" parses as
  // {1,2}.
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  const std::string content = text.substr(open + 1, close - open - 1);
  // Empty braces fail here, and so does a nested group: "{{1,2},{3,4}}" yields the content "{1,2",
  // which still holds a '{'.
  if (content.empty() || content.find_first_of("{}") != std::string::npos) return false;

  std::vector<std::string> split;
  size_t start = 0;
  // Every comma starts a new piece, so "1,2,3" gives three pieces and "1," gives an empty second
  // one; the size check below rejects both.
  for (;;) {
    const size_t comma = content.find(',', start);
    split.push_back(content.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (split.size() != 2 || split[0].empty() || split[1].empty()) return false;
  pieces = std::move(split);
  return true;
}

Vec2 pointFromString(const std::string& text) {
  std::vector<std::string> pieces;
  if (!splitBracedPair(text, pieces)) return Vec2::ZERO;
  return Vec2(numberOf(pieces[0]), numberOf(pieces[1]));
}

Size sizeFromString(const std::string& text) {
  std::vector<std::string> pieces;
  if (!splitBracedPair(text, pieces)) return Size::ZERO;
  return Size(numberOf(pieces[0]), numberOf(pieces[1]));
}

Rect rectFromString(const std::string& text) {
  if (text.empty()) return Rect::ZERO;
  const size_t open = text.find('{');
  size_t close = std::string::npos;
  // Steps to the third '}' so that close ends the outer pair. In "{{1,2},{3,4}}" that is index 12,
  // after the ones at 5 and 11.
  for (int i = 0; i < 3; ++i) {
    close = text.find('}', close == std::string::npos ? 0 : close + 1);
    if (close == std::string::npos) return Rect::ZERO;
  }
  if (open == std::string::npos || close < open) return Rect::ZERO;

  // For the example, inner is "{1,2},{3,4}". pointEnd is 4, and the comma searched for from there,
  // at 5, splits "{1,2}" from "{3,4}".
  const std::string inner = text.substr(open + 1, close - open - 1);
  const size_t pointEnd = inner.find('}');
  if (pointEnd == std::string::npos) return Rect::ZERO;
  // The search starts at the point's closing brace, so the comma inside the point is skipped.
  const size_t comma = inner.find(',', pointEnd);
  if (comma == std::string::npos) return Rect::ZERO;

  std::vector<std::string> point;
  std::vector<std::string> size;
  if (!splitBracedPair(inner.substr(0, comma), point) || !splitBracedPair(inner.substr(comma + 1), size)) {
    return Rect::ZERO;
  }
  return Rect(numberOf(point[0]), numberOf(point[1]), numberOf(size[0]), numberOf(size[1]));
}

}  // namespace mirelo
