#pragma once

#include <optional>
#include <string>
#include <vector>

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

  // Sets a variable that a library this process loads reads when it starts, unless the user has set it.
  // Changing the environment is not safe while another thread reads it: call before starting threads.
  static void setForLibraries(const char* name, const char* value);
  // What the game tells its libraries, first thing in main: OpenGL ES 2.0 and nothing newer
  // (MESA_GLES_VERSION_OVERRIDE=2.0), and the sound library's own messages off (ALSOFT_LOGLEVEL=0; what
  // matters about sound, such as a missing device, is logged once in our own words).
  static void setLibraryDefaults();
  // The environment for programs the process starts: the user's own, without what setForLibraries added.
  static std::vector<std::string> forChildren();
};

}  // namespace ioskit
