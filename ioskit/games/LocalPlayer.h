#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ioskit/foundation/Error.h"

namespace ioskit {

class ViewController;

// The player signed in to the leaderboard service on this machine. The service is local: the player is the
// user of the desktop session, signed in without a sheet, and the leaderboards live in a file of theirs
// (LeaderboardStore). Every answer comes on the main loop, as the platform's do. Main thread only.
class LocalPlayer {
 public:
  // A sheet to present for signing in (never on this desktop), or the outcome: both null when signed in.
  using AuthenticateHandler =
      std::function<void(std::shared_ptr<ViewController> viewController, const Error* error)>;
  using LeaderboardIdentifierHandler = std::function<void(const std::string& identifier, const Error* error)>;

  static LocalPlayer& localPlayer();

  // Setting the handler starts signing in; the handler hears the outcome on the main loop.
  void setAuthenticateHandler(AuthenticateHandler handler);
  bool isAuthenticated() const { return authenticated_; }
  // The player's name as leaderboards show it: the session's login name.
  const std::string& alias() const { return alias_; }

  // The default leaderboard, which the application's settings name (kDefaultLeaderboardKey in the user
  // defaults, shipped in the bundle's settings). On the main loop: the identifier, or an error when the
  // player is not signed in or no default leaderboard is set.
  void loadDefaultLeaderboardIdentifier(LeaderboardIdentifierHandler completion);

  // Forgets the sign-in and the handler, as a new session would.
  void signOut();

  static constexpr const char* kDefaultLeaderboardKey = "GameCenterDefaultLeaderboard";
  static constexpr const char* kErrorDomain = "ioskit.leaderboard";
  enum ErrorCode { kNotAuthenticated = 1, kNoDefaultLeaderboard = 2, kInvalidScore = 3, kNotSaved = 4 };

 private:
  LocalPlayer();

  AuthenticateHandler handler_;
  bool authenticated_ = false;
  std::string alias_;
  // Bumped by signOut, so that a sign-in still on its way to the main loop does not land afterwards.
  unsigned session_ = 0;
};

}  // namespace ioskit
