#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ioskit/games/GameCenterControllerDelegate.h"

namespace ioskit {
class ViewController;
}

namespace pelvarin {

// The game's side of the leaderboard service: signs the local player in, learns the default leaderboard,
// reports scores to it and shows it. Main thread only.
class GameCenterHelper : public ioskit::GameCenterControllerDelegate {
 public:
  static GameCenterHelper& sharedInstance();

  ioskit::ViewController* baseViewController() const { return baseViewController_; }
  void setBaseViewController(ioskit::ViewController* controller) { baseViewController_ = controller; }
  // Empty until the service has named the default leaderboard.
  const std::string& defaultLeaderboardIdentifier() const { return defaultLeaderboardIdentifier_; }
  void setDefaultLeaderboardIdentifier(std::string identifier);

  void authenticateLocalPlayer();
  // Reports to the default leaderboard. Before the service has named it (the sign-in is still on its way),
  // the score waits, the last one replacing any earlier, and goes out as soon as the identifier is known.
  void submitScoreToDefaultLeaderboard(int64_t score);
  void submitScore(int64_t score, const std::string& leaderboardIdentifier);
  void showDefaultLeaderboard();
  void showLeaderboardWithIdentifier(const std::string& leaderboardIdentifier);
  void gameCenterViewControllerDidFinish(ioskit::GameCenterViewController* controller) override;

  // The score waiting for the default leaderboard, if any.
  const std::optional<int64_t>& pendingScore() const { return pendingScore_; }

  // Back to the state of a fresh process (tests).
  void reset();

 private:
  GameCenterHelper() = default;
  void presentLeaderboard(const std::string* identifier);

  ioskit::ViewController* baseViewController_ = nullptr;
  std::string defaultLeaderboardIdentifier_;
  std::optional<int64_t> pendingScore_;
};

}  // namespace pelvarin
