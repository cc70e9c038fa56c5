/*
 * Holds one process-wide resolver function, starting with resolveAbsolute. setSoundPathResolver
 * swaps it, and a null resolver restores the default; a null name always resolves to the empty
 * path.
 */
#include "mirelo/audio/SoundPathResolver.h"

#include <sys/stat.h>

namespace Sonderhal {

namespace {

std::string resolveAbsolute(const char* name) {
  if (!name || name[0] != '/') return std::string();
  struct stat st {};
  if (::stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
  return name;
}

SoundPathResolver gResolver = resolveAbsolute;

}  // namespace

void setSoundPathResolver(SoundPathResolver resolver) {
  gResolver = resolver ? resolver : resolveAbsolute;
}

std::string resolveSoundPath(const char* name) {
  return name ? gResolver(name) : std::string();
}

}  // namespace Sonderhal
