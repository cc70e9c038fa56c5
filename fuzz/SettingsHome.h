#pragma once

// Shared by the settings fuzz targets: a private home for the settings, chosen before anything computes
// the paths of the user defaults or the legacy file (they are fixed once per process).
#include <cstdlib>
#include <string>

namespace mirelo::fuzz {

inline void chooseSettingsHome() {
  static const bool chosen = [] {
    char folder[] = "/tmp/fuzz-settings-XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    setenv("XDG_CACHE_HOME", (std::string(folder) + "/cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (std::string(folder) + "/config").c_str(), 1);
    return true;
  }();
  (void)chosen;
}

}  // namespace mirelo::fuzz
