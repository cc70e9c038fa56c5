#pragma once

#include <optional>
#include <string>

#include "ioskit/Geometry.h"

namespace ioskit {

// Reads the settings that choose the simulated device. Every parser refuses malformed or out-of-range text
// (std::nullopt) so that a typo falls back to the default with a log line instead of a zero-sized screen.
class Environment {
 public:
  // The variable's text, or the fallback when it is unset or empty.
  static std::string get(const char* name, const std::string& fallback);

  // "WIDTHxHEIGHT" with both sides positive and at most 16384, e.g. "568x320" or "1024.5x768".
  static std::optional<Size> parseSize(const std::string& text);
  // A finite number in [min, max].
  static std::optional<double> parseNumber(const std::string& text, double min, double max);
  // A dotted version of one to three numeric components, e.g. "7", "7.1", "8.4.1".
  static std::optional<std::string> parseVersion(const std::string& text);
};

}  // namespace ioskit
