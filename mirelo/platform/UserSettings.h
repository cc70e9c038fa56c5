#pragma once

namespace mirelo {

// The persisted integer settings, kept in the platform's user defaults. Keys still held by the legacy
// file "UserDefault.xml" in the Caches folder are moved into the user defaults on first access.
class UserSettings {
 public:
  static UserSettings* getInstance();
  static void destroyInstance();

  int getIntegerForKey(const char* key);
  int getIntegerForKey(const char* key, int defaultValue);
  // Stored in memory; written to disk by flush (or whenever the platform decides).
  void setIntegerForKey(const char* key, int value);
  void flush();

 private:
  UserSettings() = default;
};

}  // namespace mirelo
