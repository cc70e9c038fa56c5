#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ioskit/foundation/Error.h"

namespace ioskit {

// One score of the local player for one leaderboard, as it is reported to the leaderboard service.
class LeaderboardScore {
 public:
  explicit LeaderboardScore(std::string leaderboardIdentifier)
      : leaderboardIdentifier_(std::move(leaderboardIdentifier)) {}

  const std::string& leaderboardIdentifier() const { return leaderboardIdentifier_; }
  int64_t value() const { return value_; }
  void setValue(int64_t value) { value_ = value; }

  // Keeps the scores in the leaderboards of this user (LeaderboardStore::standard), under the local
  // player's name and the time of the report. The completion hears on the main loop: no error, or one when
  // the player has not signed in or a score names no leaderboard (then nothing is kept), or when a
  // leaderboard's file cannot be written (its scores are not kept).
  static void reportScores(std::vector<LeaderboardScore> scores,
                           std::function<void(const Error* error)> completion);

 private:
  std::string leaderboardIdentifier_;
  int64_t value_ = 0;
};

}  // namespace ioskit
