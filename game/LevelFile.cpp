#include "game/LevelFile.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <optional>

#include "game/ItemKind.h"
#include "mirelo/foundation/Log.h"

namespace pelvarin {

namespace {

// A decimal integer as the level files have always been read: leading blanks and one sign allowed,
// reading stops at the first character that is not a digit. Unlike a plain conversion, a field without
// digits or a number that does not fit in an int is refused rather than read as 0 or a wrapped value.
std::optional<int> readCoordinate(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    negative = field[i] == '-';
    ++i;
  }
  const char* begin = field.data() + i;
  const char* end = field.data() + field.size();
  long long magnitude = 0;
  auto [stop, error] = std::from_chars(begin, end, magnitude);
  if (error != std::errc() || stop == begin || magnitude < 0) return std::nullopt;
  const long long value = negative ? -magnitude : magnitude;
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}

}  // namespace

std::string levelFileName(int level) {
  return "level" + std::to_string(level) + ".txt";
}

std::vector<LevelEntry> parseLevel(std::string_view text, const std::string& source) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());

  std::vector<LevelEntry> entries;
  int lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const std::vector<std::string_view> fields = splitFields(line);
    const int kind = kindFromName(fields[0]);
    if (kind == NoKind) continue;
    if (fields.size() < 3) {
      mirelo::logMessage("%s:%d: skipped: a kind needs an x and a y", source.c_str(), lineNumber);
      continue;
    }
    const std::optional<int> x = readCoordinate(fields[1]);
    const std::optional<int> y = readCoordinate(fields[2]);
    if (!x || !y) {
      mirelo::logMessage("%s:%d: skipped: %s is not a whole number", source.c_str(), lineNumber,
                         x ? "y" : "x");
      continue;
    }
    entries.push_back({kind, *x, *y});
  }
  return entries;
}

}  // namespace pelvarin
