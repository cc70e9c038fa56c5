/*
 * Checks the leaderboard services against the fixture's private home folder. LeaderboardStore
 * keeps ranked entries for each board in a property-list file. LocalPlayer signs in and looks up
 * the default board through callbacks that run only when settle drives the main loop.
 * LeaderboardScore::reportScores files the local player's scores into the documents folder's
 * store, and GameCenterViewController draws the default board from that same store. Each test
 * queues its work, calls settle, and only then checks what it heard.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioskit/Bitmap.h"
#include "ioskit/foundation/FileManager.h"
#include "ioskit/foundation/StandardDirectories.h"
#include "ioskit/foundation/UserDefaults.h"
#include "ioskit/games/GameCenterViewController.h"
#include "ioskit/games/LeaderboardScore.h"
#include "ioskit/games/LeaderboardStore.h"
#include "ioskit/games/LocalPlayer.h"
#include "tests/support/ServiceFixture.h"

namespace ioskit {
namespace {

using Entry = LeaderboardStore::Entry;

class LeaderboardTest : public support::ServiceFixture {
 protected:
  // Every store in this fixture reads and writes this one file under the fixture's home folder.
  std::string path() const { return home_.file("scores/Leaderboards.plist"); }
};

TEST_F(LeaderboardTest, StoreKeepsTheBestEntriesPerBoardAcrossReads) {
  // The second argument caps each board at three entries, so the fourth entry added to "money"
  // pushes the lowest one out.
  LeaderboardStore store(path(), 3);
  ASSERT_TRUE(store.add("money", {{"ann", 50, 1}, {"bob", 900, 2}}));
  ASSERT_TRUE(store.add("other", {{"cid", 7, 3}}));
  // Entries rank by value, highest first. dee ties ann at 50 but carries the earlier date 0
  // against ann's 1, so dee ranks ahead. eve's -20 is the fourth "money" entry and is the one
  // dropped.
  ASSERT_TRUE(store.add("money", {{"dee", 50, 0}, {"eve", -20, 4}}));
  // A second store on the file sees what the first wrote; ties go to the earlier report; the worst went.
  EXPECT_EQ(LeaderboardStore(path()).bestScores("money"),
            (std::vector<Entry>{{"bob", 900, 2}, {"dee", 50, 0}, {"ann", 50, 1}}));
  // A count argument trims the answer to that many top entries.
  EXPECT_EQ(store.bestScores("money", 1), (std::vector<Entry>{{"bob", 900, 2}}));
  EXPECT_EQ(store.bestScores("other"), (std::vector<Entry>{{"cid", 7, 3}}));
  EXPECT_TRUE(store.bestScores("none").empty());
  // A board with no name is refused and nothing is stored.
  EXPECT_FALSE(store.add("", {{"x", 1, 1}}));
}

// Damaged twice, the file leaves two copies: the second never takes the place of the first.
TEST_F(LeaderboardTest, UnreadableFileIsKeptAsideNotOverwritten) {
  const std::string garbage[] = {"not a property list", "<plist><dict><key>money</key>"};
  for (const std::string& damaged : garbage) {
    // Each pass puts new damage where the file was. The store reads it as empty, and the next add
    // writes a fresh file after moving the damaged one aside.
    home_.write("scores/Leaderboards.plist", damaged);
    LeaderboardStore store(path());
    EXPECT_TRUE(store.bestScores("money").empty());
    ASSERT_TRUE(store.add("money", {{"ann", 5, 1}}));
    EXPECT_EQ(store.bestScores("money"), (std::vector<Entry>{{"ann", 5, 1}}));
  }
  // The first damaged file took the plain .corrupt name, so the second got a numbered name
  // instead.
  EXPECT_EQ(home_.read("scores/Leaderboards.plist.corrupt"), garbage[0]);
  EXPECT_EQ(home_.read("scores/Leaderboards.plist.corrupt.1"), garbage[1]);
}

TEST_F(LeaderboardTest, MalformedEntriesAreSkipped) {
  // Only the first entry has a string player and an integer value. The string value, the loose
  // string and the non-array board "flat" are all skipped, and the entry's missing date reads as
  // 0.
  home_.write("scores/Leaderboards.plist",
              "<plist version=\"1.0\"><dict><key>money</key><array>"
              "<dict><key>player</key><string>ok</string><key>value</key><integer>3</integer></dict>"
              "<dict><key>player</key><string>text</string><key>value</key><string>9</string></dict>"
              "<string>loose</string></array><key>flat</key><integer>1</integer></dict></plist>");
  EXPECT_EQ(LeaderboardStore(path()).bestScores("money"), (std::vector<Entry>{{"ok", 3, 0}}));
}

TEST_F(LeaderboardTest, SignInAndDefaultLeaderboardAnswerOnTheMainLoop) {
  LocalPlayer& player = LocalPlayer::localPlayer();
  std::vector<std::string> heard;
  // Asked before any sign-in, so this answer carries the not-signed-in error.
  player.loadDefaultLeaderboardIdentifier(
      [&](const std::string&, const Error* e) { heard.push_back(e->localizedDescription); });
  // Setting a handler starts sign-in. Success is reported with neither a sheet nor an error.
  player.setAuthenticateHandler([&](std::shared_ptr<ViewController> sheet, const Error* e) {
    heard.push_back(sheet || e ? "refused" : "signed in");
  });
  EXPECT_FALSE(player.isAuthenticated());
  settle(1);
  EXPECT_TRUE(player.isAuthenticated());
  player.loadDefaultLeaderboardIdentifier(
      [&](const std::string& id, const Error* e) { heard.push_back(e ? "error" : id); });
  settle(1);
  // An empty string stored under this key counts as having no default board, so the lookup fails
  // with kNoDefaultLeaderboard.
  UserDefaults::standardUserDefaults().setObject(LocalPlayer::kDefaultLeaderboardKey, PlistValue::string(""));
  player.loadDefaultLeaderboardIdentifier(
      [&](const std::string&, const Error* e) { heard.push_back(e ? std::to_string(e->code) : "no error"); });
  settle(1);
  // Answers arrive in the order the requests were made, one per settle.
  EXPECT_EQ(heard, (std::vector<std::string>{"The local player has not signed in.", "signed in",
                                             "pelvarin.money",  // shipped in the bundle's settings
                                             std::to_string(LocalPlayer::kNoDefaultLeaderboard)}));
}

TEST_F(LeaderboardTest, ReportedScoresLandInTheUsersDataFolder) {
  std::vector<std::string> heard;
  // Builds and reports one score per call. The handler is shared by all calls, so heard fills in
  // reporting order.
  auto report = [&](std::string board, int64_t value) {
    LeaderboardScore score(std::move(board));
    score.setValue(value);
    LeaderboardScore::reportScores(
        {score}, [&](const Error* e) { heard.push_back(e ? e->localizedDescription : "ok"); });
  };
  report("money", 10);  // not signed in yet
  settle(1);
  // Even a null handler signs the player in, as the reports that follow succeed.
  LocalPlayer::localPlayer().setAuthenticateHandler(nullptr);
  settle(1);
  report("money", 42);
  // A nameless score fails with its own error, while the 42 reported just before it is stored.
  report("", 1);
  settle(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"The local player has not signed in.", "ok",
                                             "A score names no leaderboard."}));
  const std::string file = StandardDirectories::documentsDirectory() + "/" + LeaderboardStore::kFileName;
  // rfind at position 0 is a prefix test: the file must lie inside the fixture's data folder.
  EXPECT_EQ(file.rfind(home_.file("data/"), 0), 0u) << file;
  const auto best = LeaderboardStore(file).bestScores("money");
  ASSERT_EQ(best.size(), 1u);
  EXPECT_EQ(best[0].value, 42);
  // Scores are stored under the local player's alias.
  EXPECT_EQ(best[0].player, LocalPlayer::localPlayer().alias());
  EXPECT_GT(best[0].date, 7e8) << "seconds since 2001, reported now";
}

TEST_F(LeaderboardTest, SheetListsTheDefaultLeaderboardAndAClickMeansDone) {
  // These entries go on the board the sheet will pick as the default.
  LeaderboardStore::standard().add("pelvarin.money", {{"ann", 300, 1}, {"bob", 1200, 2}});
  auto sheet = std::make_shared<GameCenterViewController>();
  std::weak_ptr<GameCenterViewController> weak = sheet;
  ASSERT_TRUE(root()->presentViewController(sheet, true));
  // From here only the presenter owns the sheet, so the weak pointer shows when presentation
  // releases it.
  sheet.reset();
  settle(1);
  auto shown = weak.lock();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->shownLeaderboard(), "pelvarin.money");
  EXPECT_EQ(shown->shownEntries(), (std::vector<Entry>{{"bob", 1200, 2}, {"ann", 300, 1}}));
  // The sheet draws its list into a bitmap set as its layer's contents.
  ASSERT_TRUE(shown->view()->layer()->contents());
  EXPECT_EQ(shown->view()->layer()->contents()->width(), 1136) << "drawn at the screen's pixels";
  // The locked pointer is dropped again, or it would keep the sheet alive past its dismissal.
  shown.reset();
  click({20, 20});  // no delegate: the sheet dismisses itself
  settle(1);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(root()->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace ioskit
