#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ioskit {

// The scores of the local leaderboard service, kept in a property list in the application's data folder
// (XDG data home): a dictionary from leaderboard identifier to its entries, best first, at most maxEntries
// (kMaxEntries unless told otherwise) per leaderboard. Every change rewrites the file atomically (temporary
// file, flush, rename), so a crash leaves the old scores or the new ones. The file is read again for every
// question, so two processes see each other's scores. A file that cannot be read is kept aside, never
// overwritten: nothing is lost.
class LeaderboardStore {
 public:
  struct Entry {
    std::string player;
    int64_t value = 0;
    double date = 0;  // seconds since 2001-01-01 UTC, when it was reported
    bool operator==(const Entry&) const = default;
  };

  // The store of this user: kFileName in the application's data folder.
  static LeaderboardStore standard();
  explicit LeaderboardStore(std::string path, size_t maxEntries = kMaxEntries)
      : path_(std::move(path)), maxEntries_(maxEntries) {}

  const std::string& path() const { return path_; }

  // Adds the entries to the leaderboard and writes the file. False (logged) for an empty identifier or when
  // the file cannot be written; then nothing changed.
  bool add(const std::string& leaderboard, const std::vector<Entry>& entries);
  // The best entries of a leaderboard, best first (a tie goes to the earlier), at most limit of them.
  std::vector<Entry> bestScores(const std::string& leaderboard, size_t limit = kMaxEntries) const;

  static constexpr const char* kFileName = "Leaderboards.plist";
  static constexpr size_t kMaxEntries = 100;

 private:
  std::string path_;
  size_t maxEntries_;
};

}  // namespace ioskit
