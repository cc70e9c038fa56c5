#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelvarin {

// One buried thing as a level file lists it: its kind and its place on the 672 x 448 grid.
struct LevelEntry {
  int kind = 0;
  int x = 0;
  int y = 0;
  bool operator==(const LevelEntry&) const = default;
};

// The resource name of a level's file: "level12.txt" for level 12.
std::string levelFileName(int level);

// Reads a level file's text: one thing per line, "kind name,x,y". A line whose first field is no kind
// name is a comment and is skipped quietly. A line that names a kind but lacks x or y, or whose x or y
// is not a number or does not fit in an int, is skipped with a log line naming `source` and the line
// number. Lines may end in CR LF, and a leading byte-order mark is ignored.
std::vector<LevelEntry> parseLevel(std::string_view text, const std::string& source);

}  // namespace pelvarin
