/*
 * Parses locale identifiers into language, script and region, and builds the user's language list
 * from the environment. componentsFromLocaleIdentifier cuts off any encoding or modifier and
 * splits on "-" and "_". canonicalIdentifier rejoins the accepted parts with "-".
 * preferredLanguages passes every environment entry through canonicalIdentifier and drops those
 * that give "".
 */
#include "ioskit/foundation/Locale.h"

#include <cctype>
#include <cstdlib>

namespace ioskit {

namespace {

// False for an empty string, so an empty part never passes as letters or digits.
bool allOf(const std::string& s, int (*pred)(int)) {
  if (s.empty()) return false;
  for (unsigned char c : s) {
    if (!pred(c)) return false;
  }
  return true;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

Locale::Components Locale::componentsFromLocaleIdentifier(const std::string& identifier) {
  // Cuts at the first "." or "@": "de_DE.UTF-8@euro" becomes "de_DE".
  std::string id = identifier.substr(0, identifier.find_first_of(".@"));
  std::vector<std::string> parts;
  size_t start = 0;
  // "<=" makes a trailing separator yield an empty last part: "pt_" gives ["pt", ""]; an empty id
  // gives one empty part.
  while (start <= id.size()) {
    size_t end = id.find_first_of("-_", start);
    if (end == std::string::npos) end = id.size();
    parts.push_back(id.substr(start, end - start));
    start = end + 1;
  }
  Components out;
  if (parts.empty() || parts[0].size() < 2 || parts[0].size() > 3 || !allOf(parts[0], ::isalpha)) return out;
  out.language = lower(parts[0]);
  size_t i = 1;
  // The script is optional: for "zh-Hans-CN" i moves on to 2, while for "pt_BR" it stays at 1, so
  // "BR" is tested as the region.
  if (i < parts.size() && parts[i].size() == 4 && allOf(parts[i], ::isalpha)) {
    out.script = lower(parts[i]);
    out.script[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out.script[0])));
    ++i;
  }
  // A part that is not a valid region is skipped, as are any parts after the region.
  if (i < parts.size() && ((parts[i].size() == 2 && allOf(parts[i], ::isalpha)) ||
                           (parts[i].size() == 3 && allOf(parts[i], ::isdigit)))) {
    out.region = upper(parts[i]);
  }
  return out;
}

std::string Locale::canonicalIdentifier(const std::string& identifier) {
  Components c = componentsFromLocaleIdentifier(identifier);
  if (c.language.empty()) return "";
  std::string id = c.language;
  if (!c.script.empty()) id += "-" + c.script;
  if (!c.region.empty()) id += "-" + c.region;
  return id;
}

std::vector<std::string> Locale::preferredLanguages() {
  std::vector<std::string> languages;
  const char* list = std::getenv("IOSKIT_LANGUAGES");
  if (list && *list) {
    std::string all(list);
    size_t start = 0;
    while (start <= all.size()) {
      size_t end = all.find(',', start);
      if (end == std::string::npos) end = all.size();
      // Entries are trimmed of spaces and tabs before parsing: "fr_CA , xx1" gives just "fr-CA".
      std::string id = canonicalIdentifier(trim(all.substr(start, end - start)));
      if (!id.empty()) languages.push_back(id);
      start = end + 1;
    }
  } else if (const char* lang = std::getenv("LANG")) {
    // "C" and "POSIX" have no language and fall through to the default.
    std::string id = canonicalIdentifier(lang);
    if (!id.empty()) languages.push_back(id);
  }
  if (languages.empty()) languages.push_back("en");
  return languages;
}

}  // namespace ioskit
