/*
 * Holds the leaderboard session for the whole process. authenticateLocalPlayer installs a handler
 * that either shows the platform's sign-in sheet or, once signed in, asks for the default
 * leaderboard's identifier. A score reported before that identifier arrives waits in
 * pendingScore_. setDefaultLeaderboardIdentifier sends it when a non-empty identifier is set.
 * Leaderboards are shown over baseViewController_ and dismiss themselves through the delegate
 * callback.
 */
#include "game/ios/GameCenterHelper.h"

#include <memory>
#include <vector>

#include "ioskit/Log.h"
#include "ioskit/ViewController.h"
#include "ioskit/games/GameCenterViewController.h"
#include "ioskit/games/LeaderboardScore.h"
#include "ioskit/games/LocalPlayer.h"

namespace pelvarin {

GameCenterHelper& GameCenterHelper::sharedInstance() {
  // Made once, on first use, by whichever call comes first.
  static GameCenterHelper instance;
  return instance;
}

void GameCenterHelper::reset() {
  baseViewController_ = nullptr;
  defaultLeaderboardIdentifier_.clear();
  // Dropping the pending score here means a score kept before a reset is never sent.
  pendingScore_.reset();
}

void GameCenterHelper::setDefaultLeaderboardIdentifier(std::string identifier) {
  defaultLeaderboardIdentifier_ = std::move(identifier);
  // An empty identifier keeps the score waiting. The pending score is cleared before it is sent,
  // so it goes out once.
  if (!defaultLeaderboardIdentifier_.empty() && pendingScore_) {
    const int64_t score = *pendingScore_;
    pendingScore_.reset();
    submitScore(score, defaultLeaderboardIdentifier_);
  }
}

void GameCenterHelper::authenticateLocalPlayer() {
  // The sign-in still starts without a base controller, but any sign-in sheet it hands back is
  // then not shown.
  if (!baseViewController_) ioskit::log("%s", "Game Center Base View Controller has not been set.");
  ioskit::LocalPlayer& player = ioskit::LocalPlayer::localPlayer();
  player.setAuthenticateHandler(
      [this](std::shared_ptr<ioskit::ViewController> viewController, const ioskit::Error*) {
        ioskit::LocalPlayer& local = ioskit::LocalPlayer::localPlayer();
        // A controller handed back means the player must sign in through it. The handler can run
        // again afterwards with the signed-in state.
        if (viewController) {
          if (baseViewController_)
            baseViewController_->presentViewController(std::move(viewController), true);
        } else if (local.isAuthenticated()) {
          local.loadDefaultLeaderboardIdentifier(
              [this](const std::string& identifier, const ioskit::Error* error) {
                if (error) {
                  ioskit::log("%s", error->localizedDescription.c_str());
                } else {
                  ioskit::log("Default Leaderboard identifier: %s", identifier.c_str());
                  // This sends any score reported while the identifier was still unknown.
                  setDefaultLeaderboardIdentifier(identifier);
                }
              });
        } else {
          ioskit::log("%s", "Game Center Disable.");
        }
      });
}

void GameCenterHelper::submitScoreToDefaultLeaderboard(int64_t score) {
  if (defaultLeaderboardIdentifier_.empty()) {
    // Reported before the sign-in has named the leaderboard: kept, not lost.
    pendingScore_ = score;
    return;
  }
  submitScore(score, defaultLeaderboardIdentifier_);
}

void GameCenterHelper::submitScore(int64_t score, const std::string& leaderboardIdentifier) {
  ioskit::LeaderboardScore reported(leaderboardIdentifier);
  reported.setValue(score);
  ioskit::LeaderboardScore::reportScores({reported}, [](const ioskit::Error* error) {
    if (error) ioskit::log("%s", error->localizedDescription.c_str());
  });
}

void GameCenterHelper::presentLeaderboard(const std::string* identifier) {
  auto controller = std::make_shared<ioskit::GameCenterViewController>();
  controller->setGameCenterDelegate(this);
  controller->setViewState(ioskit::GameCenterViewController::kViewStateLeaderboards);
  // A null identifier leaves the view on whatever leaderboard the service opens by default.
  if (identifier) controller->setLeaderboardIdentifier(*identifier);
  if (baseViewController_) baseViewController_->presentViewController(controller, true);
}

void GameCenterHelper::showDefaultLeaderboard() {
  presentLeaderboard(nullptr);
}

void GameCenterHelper::showLeaderboardWithIdentifier(const std::string& leaderboardIdentifier) {
  presentLeaderboard(&leaderboardIdentifier);
}

void GameCenterHelper::gameCenterViewControllerDidFinish(ioskit::GameCenterViewController* controller) {
  if (controller) controller->dismissViewControllerAnimated(true);
}

}  // namespace pelvarin
