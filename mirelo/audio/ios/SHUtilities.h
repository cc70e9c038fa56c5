#pragma once

#include <string>

namespace mirelo {

class SHUtilities {
 public:
  // An absolute path is returned as it is; a relative one is looked up in the application bundle
  // (its directories, then its last component) and returned as given when the bundle lacks it.
  static std::string fullPathFromRelativePath(const std::string& path);
};

}  // namespace mirelo
