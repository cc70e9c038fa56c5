/*
 * Resolves a resource path in the application bundle and falls back to the path as given.
 */
#include "mirelo/audio/ios/SHUtilities.h"

#include "ioskit/foundation/Bundle.h"

namespace mirelo {

std::string SHUtilities::fullPathFromRelativePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  auto slash = path.rfind('/');
  // "sfx/hit.wav" splits into name "hit.wav" and directory "sfx"; with no slash the directory is
  // empty.
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash);
  std::string found = ioskit::Bundle::mainBundle().pathForResource(name, directory);
  // An empty lookup result means the bundle lacks the file, so the original path is returned.
  return found.empty() ? path : found;
}

}  // namespace mirelo
