#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ioskit/foundation/FileManager.h"
#include "ioskit/foundation/PlistValue.h"

namespace ioskit {

// The user's persistent settings: a dictionary kept in memory and written to a property-list file by
// synchronize. The file is replaced atomically, so a crash during a write leaves the previous settings
// intact. Keys that were never set fall back to the registered defaults; the standard instance
// registers "AppleLanguages" (the preferred languages) and the application's own defaults, the dictionary
// in the main bundle's "Settings.plist" (identifiers and links the application ships with, which the user's
// settings may override), and synchronises by itself when the application enters the background or
// terminates.
class UserDefaults {
 public:
  // The settings of this user: UserDefaults.plist in the preferences folder. Loaded on first use.
  static UserDefaults& standardUserDefaults();
  // Forgets the standard instance and anything not yet synchronised, as a restart of the program
  // would; the next standardUserDefaults() loads the file again from the current location.
  static void resetStandardUserDefaults();

  // Settings kept in the given file; a missing file is an empty set of settings. An unreadable one is
  // logged, renamed to path + kCorruptSuffix (replacing an earlier one) and treated as empty.
  explicit UserDefaults(std::string path);

  const std::string& path() const { return path_; }

  // The stored value, else the registered default, else nothing.
  std::optional<PlistValue> objectForKey(const std::string& key) const;
  // The value as a string; "" when there is none or it is not a string.
  std::string stringForKey(const std::string& key) const;
  void setObject(const std::string& key, PlistValue value);
  void removeObjectForKey(const std::string& key);

  // Values answered for keys that were never set; not written to the file.
  void registerDefaults(const PlistValue& defaults);

  // Writes the settings when they changed since the last write. True when the file holds them.
  bool synchronize();

  static constexpr const char* kFileName = "UserDefaults.plist";
  static constexpr const char* kBundledDefaultsFileName = "Settings.plist";
  static constexpr const char* kCorruptSuffix = FileManager::kCorruptSuffix;

 private:
  std::string path_;
  PlistValue values_;
  PlistValue registered_;
  bool dirty_ = false;
};

}  // namespace ioskit
