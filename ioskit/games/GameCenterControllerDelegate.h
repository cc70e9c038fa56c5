#pragma once

namespace ioskit {

class GameCenterViewController;

// Told when the player is done with a leaderboard sheet; the delegate dismisses it.
class GameCenterControllerDelegate {
 public:
  virtual ~GameCenterControllerDelegate() = default;
  virtual void gameCenterViewControllerDidFinish(GameCenterViewController* controller) = 0;
};

}  // namespace ioskit
