#pragma once

#include <string>

namespace ioskit {

// The application's own per-user folders. Each is created (with its parents) on first request; the
// paths have no trailing "/".
class StandardDirectories {
 public:
  // Documents: $XDG_DATA_HOME/pelvarin, else ~/.local/share/pelvarin.
  static std::string documentsDirectory();
  // Caches: $XDG_CACHE_HOME/pelvarin, else ~/.cache/pelvarin.
  static std::string cachesDirectory();
  // Preferences (the user defaults): $XDG_CONFIG_HOME/pelvarin, else ~/.config/pelvarin.
  static std::string preferencesDirectory();

  // The user's home: $HOME, else the password database, else a private folder under /tmp.
  static std::string homeDirectory();

  static constexpr const char* kApplicationFolder = "pelvarin";
};

}  // namespace ioskit
