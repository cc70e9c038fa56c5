#pragma once

#include <string>

#include "ioskit/foundation/PlistValue.h"

namespace ioskit {

// The application bundle: the folder that holds the application's resources. Lookups answer only
// inside it, so a name cannot reach other files of the system through ".." or an absolute path.
class Bundle {
 public:
  // The bundle named by the environment variable IOSKIT_BUNDLE, else the folder "bundle" next to the
  // running executable. Read on each call, so a test can point it at a folder of its own.
  static Bundle mainBundle();

  explicit Bundle(std::string resourcePath);

  // The bundle's folder, without a trailing "/".
  const std::string& resourcePath() const { return resourcePath_; }

  // Full path of the entry named file in directory (relative to the bundle; "" is the bundle's own
  // folder), or "" when there is no such file or folder, or when either name is absolute or contains a
  // ".." component.
  std::string pathForResource(const std::string& file, const std::string& directory) const;

  // The bundle's information: the dictionary in its "Info.plist" (empty when there is none or it is
  // not a dictionary).
  PlistValue infoDictionary() const;

  // The application's name, which log lines and the per-user folders carry: "BundleName" of the main
  // bundle's information, else kDefaultApplicationName. A name that could not serve as a folder name
  // (empty, "." or "..", a "/", control characters, longer than 64 bytes) is refused with a log line.
  static std::string applicationName();
  static constexpr const char* kDefaultApplicationName = "pelvarin";
  static constexpr const char* kInfoFileName = "Info.plist";
  static constexpr const char* kNameKey = "BundleName";

 private:
  std::string resourcePath_;
};

// True when the relative path stays inside the folder it is taken from: not absolute, and no component
// is "..".
bool isContainedRelativePath(const std::string& path);

}  // namespace ioskit
