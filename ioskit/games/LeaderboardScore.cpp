/*
 * Reports scores through the main loop. The posted work checks sign-in, groups the scores by
 * leaderboard under the player's alias and one shared time, then adds each group to the standard
 * store. The completion is called at most once, with the first error met or with none.
 */
#include "ioskit/games/LeaderboardScore.h"

#include <chrono>
#include <map>

#include "ioskit/RunLoop.h"
#include "ioskit/games/LeaderboardStore.h"
#include "ioskit/games/LocalPlayer.h"

namespace ioskit {
namespace {

// Seconds since 2001-01-01 00:00:00 UTC, the reference date of property-list dates.
double secondsSinceReferenceDate() {
  constexpr double kReferenceFromUnixEpoch = 978307200;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count() - kReferenceFromUnixEpoch;
}

}  // namespace

void LeaderboardScore::reportScores(std::vector<LeaderboardScore> scores,
                                    std::function<void(const Error*)> completion) {
  RunLoop::main().post([scores = std::move(scores), completion = std::move(completion)] {
    auto finish = [&](const Error* error) {
      if (completion) completion(error);
    };
    LocalPlayer& player = LocalPlayer::localPlayer();
    if (!player.isAuthenticated()) {
      Error error{LocalPlayer::kErrorDomain, LocalPlayer::kNotAuthenticated,
                  "The local player has not signed in."};
      // finish returns void, so `return finish(...)` both answers and ends the task.
      return finish(&error);
    }
    std::map<std::string, std::vector<LeaderboardStore::Entry>> byBoard;
    // One time for the whole report, so its entries tie on date and keep their report order when
    // sorted.
    const double now = secondsSinceReferenceDate();
    for (const LeaderboardScore& score : scores) {
      // Every score is checked before any board is written, so an empty identifier leaves all
      // boards unchanged.
      if (score.leaderboardIdentifier().empty()) {
        Error error{LocalPlayer::kErrorDomain, LocalPlayer::kInvalidScore, "A score names no leaderboard."};
        return finish(&error);
      }
      byBoard[score.leaderboardIdentifier()].push_back({player.alias(), score.value(), now});
    }
    LeaderboardStore store = LeaderboardStore::standard();
    // The map visits boards in identifier order, and each add writes the file. The first failure
    // ends the loop, so boards added before it stay written and later ones are not attempted.
    for (const auto& [board, entries] : byBoard) {
      if (!store.add(board, entries)) {
        Error error{LocalPlayer::kErrorDomain, LocalPlayer::kNotSaved, "The scores could not be saved."};
        return finish(&error);
      }
    }
    finish(nullptr);
  });
}

}  // namespace ioskit
