#pragma once

#include <string>
#include <vector>

#include "ioskit/ViewController.h"
#include "ioskit/games/LeaderboardStore.h"

namespace ioskit {

class GameCenterControllerDelegate;

// The leaderboard sheet: presented over the game, it lists the best scores of a leaderboard (the one set, or
// else the default leaderboard of the application's settings) with the players' names. A click anywhere
// means done: the delegate hears it and dismisses the sheet (without a delegate the sheet dismisses
// itself, so that it never stays in the way).
class GameCenterViewController : public ViewController {
 public:
  // The platform's view states; this service shows leaderboards whatever is asked.
  enum ViewState { kViewStateDefault = -1, kViewStateLeaderboards = 0, kViewStateAchievements = 1 };

  GameCenterViewController();

  GameCenterControllerDelegate* gameCenterDelegate() const { return delegate_; }
  // Not owned; it must outlive the sheet or be cleared.
  void setGameCenterDelegate(GameCenterControllerDelegate* delegate) { delegate_ = delegate; }
  int viewState() const { return viewState_; }
  void setViewState(int state) { viewState_ = state; }
  const std::string& leaderboardIdentifier() const { return leaderboardIdentifier_; }
  void setLeaderboardIdentifier(std::string identifier) { leaderboardIdentifier_ = std::move(identifier); }

  // What the sheet lists, read from the leaderboards each time its view is laid out (when it goes up): the
  // leaderboard shown and its best entries.
  const std::string& shownLeaderboard() const { return shownLeaderboard_; }
  const std::vector<LeaderboardStore::Entry>& shownEntries() const { return entries_; }
  void reloadEntries();

  // The player's click: done.
  void finish();

  static constexpr size_t kListedEntries = 10;

 private:
  GameCenterControllerDelegate* delegate_ = nullptr;
  int viewState_ = kViewStateDefault;
  std::string leaderboardIdentifier_;
  std::string shownLeaderboard_;
  std::vector<LeaderboardStore::Entry> entries_;
};

}  // namespace ioskit
