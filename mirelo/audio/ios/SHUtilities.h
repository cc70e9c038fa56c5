#pragma once

#include <functional>
#include <string>

namespace mirelo {

class SHUtilities {
 public:
  // An absolute path is returned as it is; a relative one is looked up in the application bundle
  // (its directories, then its last component) and returned as given when the bundle lacks it.
  static std::string fullPathFromRelativePath(const std::string& path);

  // The bundle lookup: (name, directory) -> full path, or empty when the bundle has no such file.
  using BundleLookup = std::function<std::string(const std::string& name, const std::string& directory)>;
  static void setBundleLookup(BundleLookup lookup);
};

}  // namespace mirelo
