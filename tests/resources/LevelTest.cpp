// The level files: each parses cleanly, lays out well on every screen class and holds enough value.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/resources/BundleReaders.h"

using namespace bundle_check;

namespace {

// Returns nullopt when the file is absent. The playability test relies on this to stop at the
// first missing number, so levels must run from 1 without gaps.
std::optional<std::string> levelText(int level) {
  auto bytes = readFile(bundleDir() + "/level" + std::to_string(level) + ".txt");
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// Gives the phrase printed beside a failing item. "?" only appears for a value outside the listed
// enumerators.
const char* problemName(Problem p) {
  switch (p) {
    case Problem::RestingClaw:
      return "within reach of the resting claw";
    case Problem::OffScreen:
      return "off screen";
    case Problem::MouseWalksOff:
      return "walks off screen";
    case Problem::AboveGround:
      return "drawn over the surface";
    case Problem::OutOfReach:
      return "out of the claw's reach";
    case Problem::Overlap:
      return "overlaps an earlier item";
  }
  return "?";
}

// True if any reported problem has this kind, wherever it sits in the list.
bool has(const LevelReport& r, Problem p) {
  for (const auto& [what, where] : r.problems)
    if (what == p) return true;
  return false;
}

}  // namespace

// The cases expect level 201 to give level 1's goal of 650, so the formula starts over after level
// 200. neededForLevel(30) is expected to be 8105.
TEST(Levels, GoalFollowsTheLevelFormula) {
  const std::vector<std::pair<int, int>> cases = {{1, 650},    {2, 1195},   {3, 2010},      {6, 6075},
                                                  {10, 15275}, {20, 57175}, {200, 5428375}, {201, 650}};
  for (auto [level, goal] : cases) EXPECT_EQ(goalForLevel(level), goal) << "level " << level;
  EXPECT_EQ(neededForLevel(1), 650);
  EXPECT_EQ(neededForLevel(30), 270 * 30 + 5);
}

// The checker itself must catch each kind of bad placement, or the level test below proves nothing.
TEST(Levels, CheckerCatchesBadPlacements) {
  struct Case {
    const char* what;
    std::vector<LevelItem> items;
    Problem expected;
  };
  // Each case holds just enough items to cause one problem. Only that problem's presence is
  // checked, not that it is the only one.
  const std::vector<Case> cases = {
      {"gold under the resting claw", {{"vangnho", 336, 80}}, Problem::RestingClaw},
      {"two rocks on one spot", {{"dalon", 300, 300}, {"danho", 310, 305}}, Problem::Overlap},
      {"mouse by the left edge", {{"mouse1", 60, 300}}, Problem::MouseWalksOff},
      {"gold in the grass", {{"vangnho", 100, 100}}, Problem::AboveGround},
      {"gold beyond the swing", {{"vangnho", 0, 150}}, Problem::OutOfReach},
      {"huge gold off the bottom", {{"vangsieulon", 336, 520}}, Problem::OffScreen},
  };
  for (const Case& c : cases) EXPECT_TRUE(has(checkLevel(c.items), c.expected)) << c.what;
  // A clean layout must give no problems, so the checker does not flag sound placements.
  EXPECT_TRUE(checkLevel({{"vanglon", 336, 300}, {"mouse2", 336, 420}}).problems.empty());
}

TEST(Levels, ParserRejectsMalformedLines) {
  const std::vector<std::string> bad = {"vangnho,100",   "gold,100,200",    "vangnho,100,200,3",
                                        "vangnho,x,200", "vangnho,100,900", "vangnho,-1,200",
                                        ",100,200"};
  for (const std::string& line : bad) EXPECT_FALSE(parseLevel(line + "\n", nullptr).has_value()) << line;
  // Both a CRLF ending and a last line without a newline must parse.
  auto ok = parseLevel("vangnho,100,200\r\nkimcuong3,5,440", nullptr);
  ASSERT_TRUE(ok.has_value());
  ASSERT_EQ(ok->size(), 2u);
  EXPECT_EQ((*ok)[0].y, 200);
  EXPECT_EQ((*ok)[1].kind, "kimcuong3");
}

TEST(Levels, EveryLevelIsPlayable) {
  int count = 0;
  // The loop condition loads the next file and ends at the first level number that has no file.
  for (int level = 1; auto text = levelText(level); ++level) {
    SCOPED_TRACE("level" + std::to_string(level) + ".txt");
    ++count;
    std::string error;
    auto items = parseLevel(*text, &error);
    ASSERT_TRUE(items.has_value()) << error;
    const LevelReport report = checkLevel(*items);
    // Each problem is its own non-fatal failure, so one run lists every bad item of the level.
    for (const auto& [what, where] : report.problems) ADD_FAILURE() << where << ": " << problemName(what);
    // Money carries over, so a level must add its goal less the previous one; the field holds twice that.
    EXPECT_GE(report.value, 2 * neededForLevel(level));
  }
  EXPECT_GE(count, 30) << "the game needs about thirty levels";
}
