/*
 * Reads and validates environment variables. Parsers turn text into numbers, sizes and versions,
 * or into nullopt. setForLibraries records each variable it injects, so forChildren can give child
 * processes the environment without those variables.
 */
#include "ioskit/Environment.h"

#include <cmath>
#include <cstdlib>
#include <set>

extern char** environ;

namespace ioskit {
namespace {

// The variables setForLibraries added (main thread only).
std::set<std::string>& added() {
  static std::set<std::string> names;
  return names;
}

}  // namespace

void Environment::setForLibraries(const char* name, const char* value) {
  // A variable that is already set is left as it is and is not recorded, so forChildren keeps
  // passing it on.
  if (std::getenv(name)) return;
  if (setenv(name, value, 0) == 0) added().insert(name);
}

void Environment::setLibraryDefaults() {
  setForLibraries("MESA_GLES_VERSION_OVERRIDE", "2.0");
  setForLibraries("ALSOFT_LOGLEVEL", "0");
}

std::vector<std::string> Environment::forChildren() {
  std::vector<std::string> entries;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    // The name is the text before the first '='. An entry without '=' is compared as a whole.
    if (!added().count(entry.substr(0, entry.find('=')))) entries.push_back(entry);
  }
  return entries;
}

std::string Environment::get(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

std::optional<double> Environment::parseNumber(const std::string& text, double min, double max) {
  // strtod would skip leading spaces itself, so they are refused here. The end check refuses
  // trailing text, such as "12px".
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value) || value < min || value > max) {
    return std::nullopt;
  }
  return value;
}

std::optional<Size> Environment::parseSize(const std::string& text) {
  // Splits at the first 'x'. "568x320" gives 568 and 320, while "568x" fails because its empty
  // height is refused.
  auto x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  auto w = parseNumber(text.substr(0, x), 1, 16384);
  auto h = parseNumber(text.substr(x + 1), 1, 16384);
  if (!w || !h) return std::nullopt;
  return Size{*w, *h};
}

std::optional<std::string> Environment::parseVersion(const std::string& text) {
  int components = 0;
  bool digitSeen = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      // A component is counted at its first digit. A dot is accepted only right after a digit, so
      // ".7" and "7..1" are refused, and "7." is refused by the check after the loop.
      if (!digitSeen) ++components;
      digitSeen = true;
    } else if (c == '.' && digitSeen) {
      digitSeen = false;
    } else {
      return std::nullopt;
    }
  }
  if (!digitSeen || components > 3) return std::nullopt;
  return text;
}

}  // namespace ioskit
