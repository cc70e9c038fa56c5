#pragma once

#include <string>

namespace ioskit {

// The application's own per-user folders, named after the application (Bundle::applicationName, written
// NAME below). Each is created (with its parents) on first request; the paths have no trailing "/".
class StandardDirectories {
 public:
  // Documents: $XDG_DATA_HOME/NAME, else ~/.local/share/NAME.
  static std::string documentsDirectory();
  // Caches: $XDG_CACHE_HOME/NAME, else ~/.cache/NAME.
  static std::string cachesDirectory();
  // Preferences (the user defaults): $XDG_CONFIG_HOME/NAME, else ~/.config/NAME.
  static std::string preferencesDirectory();

  // The user's home: $HOME, else the password database, else a private folder under /tmp.
  static std::string homeDirectory();
};

}  // namespace ioskit
