// Level files are outside input: each line is read or skipped on its own, and a skipped line that names a
// kind says so in the log.
#include "game/LevelFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ItemKind.h"
#include "mirelo/foundation/Log.h"

namespace pelvarin {

// Googletest finds this printer in the entry's own namespace, so a failed comparison shows each
// entry as {kind, x, y}.
void PrintTo(const LevelEntry& e, std::ostream* os) {
  *os << "{" << e.kind << ", " << e.x << ", " << e.y << "}";
}

namespace {

// A function-local static that the capture-less forwarder lambda can reach; it is shared by every
// case, so each test clears it before counting.
std::vector<std::string>& loggedLines() {
  static std::vector<std::string> lines;
  return lines;
}

class LevelFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loggedLines().clear();
    // From here on every line the parser logs is appended to the list, until TearDown sets the
    // forwarder to nullptr.
    mirelo::setLogForwarder([](const char* line) { loggedLines().emplace_back(line); });
  }
  void TearDown() override { mirelo::setLogForwarder(nullptr); }
};

TEST_F(LevelFileTest, LinesAreReadOrSkippedOneByOne) {
  const struct {
    const char* what;
    std::string text;
    std::vector<LevelEntry> entries;
    int logged;  // lines skipped with a log line
  } cases[] = {
      {"CR LF line ends", "vangnho,100,200\r\ndalon,3,4\r\n", {{SmallGold, 100, 200}, {LargeRock, 3, 4}}, 0},
      {"a leading byte-order mark, no final line feed",
       "\xEF\xBB\xBFkimcuong2,5,6\nkimcuong3,7,8",
       {{RedDiamond, 5, 6}, {RedDiamond, 7, 8}},
       0},
      {"comments, blank lines and unknown names skip quietly",
       "# level one\n\n,1,2\nVANGNHO,1,2\r\n\r\n",
       {},
       0},
      {"blanks, signs, fields after the third", "tnt, -12,+7,whatever,else\n", {{Tnt, -12, 7}}, 0},
      {"reading stops at the first non-digit", "xuonglon,12abc,7 \n", {{Skull, 12, 7}}, 0},
      {"the int range is read whole",
       "xuongnho,-2147483648,2147483647\n",
       {{Bone, -2147483648, 2147483647}},
       0},
      {"a kind without y", "vangnho,100\nvangvua,1,2\n", {{MediumGold, 1, 2}}, 1},
      {"a kind alone", "vanglon\r\n", {}, 1},
      {"x that is no number", "mouse1,abc,5\n", {}, 1},
      {"an empty y", "mouse2,5,\n", {}, 1},
      {"a sign without digits", "danho,- 5,1\n", {}, 1},
      {"x past the int range", "danho,2147483648,1\n", {}, 1},
      {"y far past any range", "danho,1,99999999999999999999999\n", {}, 1},
      {"only a byte-order mark", "\xEF\xBB\xBF", {}, 0},
      {"a mark that is not at the start is part of the name",
       "vangnho,1,1\n\xEF\xBB\xBFvangnho,2,2\n",
       {{SmallGold, 1, 1}},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp clears the list only once per test, so each case clears it again to count only the
    // lines its own text skipped.
    loggedLines().clear();
    // The file name given here is the one a skipped line's log names, as the next test checks.
    EXPECT_EQ(parseLevel(c.text, "level9.txt"), c.entries);
    EXPECT_EQ(static_cast<int>(loggedLines().size()), c.logged);
  }
}

TEST_F(LevelFileTest, ASkippedLineIsNamedByFileAndLineAndTheRestStaysInOrder) {
  const std::string text = "# header\nvangnho,1,2\nvangnho,x,2\nkimcuong,3,4\nvangsieulon,5\n";
  EXPECT_EQ(parseLevel(text, "level7.txt"), (std::vector<LevelEntry>{{SmallGold, 1, 2}, {Diamond, 3, 4}}));
  ASSERT_EQ(loggedLines().size(), 2u);
  EXPECT_NE(loggedLines()[0].find("level7.txt:3"), std::string::npos) << loggedLines()[0];
  EXPECT_NE(loggedLines()[1].find("level7.txt:5"), std::string::npos) << loggedLines()[1];
}

TEST_F(LevelFileTest, FileNamesUsePlainDecimalLevels) {
  EXPECT_EQ(levelFileName(1), "level1.txt");
  EXPECT_EQ(levelFileName(12), "level12.txt");
  // A negative level keeps its minus sign, and no level is padded with zeros.
  EXPECT_EQ(levelFileName(-3), "level-3.txt");
}

}  // namespace
}  // namespace pelvarin
