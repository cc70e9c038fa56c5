/*
 * Keeps leaderboards in a property-list file that is read again for every call. add reads every
 * board, appends to one, sorts and trims it, and writes the whole dictionary back. bestScores
 * reads, sorts and cuts. An unreadable file makes add move it aside and start afresh, while
 * bestScores answers empty.
 */
#include "ioskit/games/LeaderboardStore.h"

#include <algorithm>
#include <optional>

#include "ioskit/Log.h"
#include "ioskit/foundation/FileManager.h"
#include "ioskit/foundation/PlistValue.h"
#include "ioskit/foundation/PropertyListSerialization.h"
#include "ioskit/foundation/StandardDirectories.h"

namespace ioskit {
namespace {

using Boards = std::vector<std::pair<std::string, std::vector<LeaderboardStore::Entry>>>;

// The boards of a file that has the expected shape; entries of another shape are skipped. Nothing (and no
// file) is an empty set of boards; a file that is there but unreadable answers nullopt.
std::optional<Boards> readBoards(const std::string& path) {
  // A missing file is a normal first run, not an error.
  if (!FileManager::fileExistsAtPath(path)) return Boards{};
  std::optional<PlistValue> root = PropertyListSerialization::readFile(path);
  // An unparsable file, or one whose root is not a dictionary, answers nullopt, which add uses to
  // move it aside.
  if (!root || !root->isDictionary()) return std::nullopt;
  Boards boards;
  size_t skipped = 0;
  for (const auto& [identifier, list] : root->asDictionary()) {
    std::vector<LeaderboardStore::Entry> entries;
    for (const PlistValue& item : list.asArray()) {
      const PlistValue* value = item.find("value");
      // An item without an integer "value" is skipped. A missing player reads as "" and a missing
      // date as 0, which sorts as the earliest.
      if (!value || value->kind() != PlistValue::Kind::Integer) {
        ++skipped;
        continue;
      }
      const PlistValue* player = item.find("player");
      const PlistValue* date = item.find("date");
      entries.push_back(
          {player ? player->asString() : std::string(), value->asInteger(), date ? date->asDate() : 0});
    }
    // A board whose list is not an array counts as one skip, yet its identifier is still kept as a
    // board.
    if (!list.isArray()) ++skipped;
    boards.emplace_back(identifier, std::move(entries));
  }
  if (skipped) log("leaderboards: %zu malformed entries of %s skipped", skipped, path.c_str());
  return boards;
}

void sortBest(std::vector<LeaderboardStore::Entry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    // Higher value first, then the earlier date. For example, (50, date 10), (80, date 5), (50,
    // date 3) sort as 80, 50@3, 50@10. stable_sort keeps file order for full ties.
    return a.value != b.value ? a.value > b.value : a.date < b.date;
  });
}

}  // namespace

LeaderboardStore LeaderboardStore::standard() {
  // Each call makes a new store on the same path; nothing is cached between calls.
  return LeaderboardStore(StandardDirectories::documentsDirectory() + "/" + kFileName);
}

bool LeaderboardStore::add(const std::string& leaderboard, const std::vector<Entry>& entries) {
  // Checked before the file is touched, so an empty identifier changes nothing on disk.
  if (leaderboard.empty()) {
    log("leaderboards: a score without a leaderboard is not kept");
    return false;
  }
  std::optional<Boards> boards = readBoards(path_);
  if (!boards) {
    // Whatever the file holds stays on disk beside the new one.
    const std::string aside = FileManager::moveAsideAsCorrupt(path_);
    if (aside.empty()) {
      log("leaderboards: %s cannot be read nor moved aside; the scores are not kept", path_.c_str());
      return false;
    }
    log("leaderboards: %s cannot be read; kept as %s and started afresh", path_.c_str(), aside.c_str());
    // After the move aside, the new file holds only this leaderboard.
    boards = Boards{};
  }
  auto board =
      std::find_if(boards->begin(), boards->end(), [&](const auto& b) { return b.first == leaderboard; });
  // A new leaderboard is appended; the boards already read are all written back.
  if (board == boards->end()) board = boards->insert(boards->end(), {leaderboard, {}});
  board->second.insert(board->second.end(), entries.begin(), entries.end());
  sortBest(board->second);
  // Only the board just added to is trimmed. With maxEntries 100, 98 entries plus 5 new ones give
  // 103, and the 3 lowest after sorting are dropped.
  if (board->second.size() > maxEntries_) board->second.resize(maxEntries_);

  PlistValue root;
  for (const auto& [identifier, list] : *boards) {
    PlistValue::Array items;
    for (const Entry& e : list) {
      PlistValue item;
      item.set("player", PlistValue::string(e.player));
      item.set("value", PlistValue::integer(e.value));
      item.set("date", PlistValue::date(e.date));
      items.push_back(std::move(item));
    }
    root.set(identifier, PlistValue::array(std::move(items)));
  }
  const size_t slash = path_.find_last_of('/');
  // The parent folder is created first, for the first score on a fresh account.
  if (slash != std::string::npos && slash > 0) FileManager::createDirectoryAtPath(path_.substr(0, slash));
  // The last argument requests the atomic write; on failure the method answers false.
  if (!PropertyListSerialization::writeFile(root, path_, PlistFormat::Xml, true)) {
    log("leaderboards: cannot write %s; the scores are not kept", path_.c_str());
    return false;
  }
  return true;
}

std::vector<LeaderboardStore::Entry> LeaderboardStore::bestScores(const std::string& leaderboard,
                                                                  size_t limit) const {
  // The file is read on every call, so scores written by another process appear.
  std::optional<Boards> boards = readBoards(path_);
  if (!boards) {
    log("leaderboards: %s cannot be read", path_.c_str());
    return {};
  }
  for (auto& [identifier, entries] : *boards) {
    if (identifier != leaderboard) continue;
    // Sorted again, so the answer is best first whatever order the file holds.
    sortBest(entries);
    // A limit of 0 yields an empty list.
    if (entries.size() > limit) entries.resize(limit);
    return entries;
  }
  // An unknown leaderboard answers empty without a log entry, unlike an unreadable file.
  return {};
}

}  // namespace ioskit
