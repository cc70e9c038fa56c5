#include "mirelo/audio/ios/SHUtilities.h"

#include <utility>

namespace mirelo {

namespace {

SHUtilities::BundleLookup& bundleLookup() {
  static auto* lookup = new SHUtilities::BundleLookup;
  return *lookup;
}

}  // namespace

void SHUtilities::setBundleLookup(BundleLookup lookup) {
  bundleLookup() = std::move(lookup);
}

std::string SHUtilities::fullPathFromRelativePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  if (path.empty() || !bundleLookup()) return path;
  auto slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash);
  std::string found = bundleLookup()(name, directory);
  return found.empty() ? path : found;
}

}  // namespace mirelo
