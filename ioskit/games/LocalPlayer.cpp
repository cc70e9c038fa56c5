/*
 * Stands for the desktop session's user as the one local player. Sign-in is posted to the main
 * loop and guarded by a session counter that signOut bumps, so an outdated sign-in never lands.
 * The default leaderboard is read from the user defaults when the request is answered.
 */
#include "ioskit/games/LocalPlayer.h"

#include <pwd.h>
#include <unistd.h>

#include "ioskit/Environment.h"
#include "ioskit/RunLoop.h"
#include "ioskit/ViewController.h"
#include "ioskit/foundation/UserDefaults.h"

namespace ioskit {
namespace {

// The session's login name, printable and short, as a leaderboard lists it.
std::string sessionUserName() {
  // The USER variable is preferred; the password entry of the real user id is the fallback.
  std::string name = Environment::get("USER", "");
  if (name.empty()) {
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name) name = entry->pw_name;
  }
  std::string printable;
  // The cut to 32 bytes comes first, then control bytes are dropped. For example, "ann\tlee"
  // becomes "annlee".
  for (char c : name.substr(0, 32)) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) printable += c;
  }
  // A name that is empty after filtering becomes "Player", so no row is listed without a name.
  return printable.empty() ? std::string("Player") : printable;
}

}  // namespace

LocalPlayer& LocalPlayer::localPlayer() {
  // A function-local static: one player per process, built on first use.
  static LocalPlayer player;
  return player;
}

LocalPlayer::LocalPlayer() : alias_(sessionUserName()) {}

void LocalPlayer::setAuthenticateHandler(AuthenticateHandler handler) {
  handler_ = std::move(handler);
  // The counter is captured now; a signOut before the posted task runs makes it stale, so that
  // task does nothing.
  const unsigned session = session_;
  RunLoop::main().post([this, session] {
    if (session != session_) return;
    authenticated_ = true;
    // A copy: the handler may set a new one while it runs.
    AuthenticateHandler handler = handler_;
    if (handler) handler(nullptr, nullptr);
  });
}

void LocalPlayer::loadDefaultLeaderboardIdentifier(LeaderboardIdentifierHandler completion) {
  RunLoop::main().post([this, completion = std::move(completion)] {
    // Without a completion there is nobody to answer, so no state is even checked.
    if (!completion) return;
    if (!authenticated_) {
      Error error{kErrorDomain, kNotAuthenticated, "The local player has not signed in."};
      completion("", &error);
      return;
    }
    // Read at answer time, so a default changed after the request is still seen.
    const std::string identifier = UserDefaults::standardUserDefaults().stringForKey(kDefaultLeaderboardKey);
    if (identifier.empty()) {
      Error error{kErrorDomain, kNoDefaultLeaderboard,
                  "No default leaderboard is set up for this application."};
      completion("", &error);
      return;
    }
    completion(identifier, nullptr);
  });
}

void LocalPlayer::signOut() {
  ++session_;
  authenticated_ = false;
  // Dropping the handler means a later sign-in has nobody to tell until a new handler is set.
  handler_ = nullptr;
}

}  // namespace ioskit
