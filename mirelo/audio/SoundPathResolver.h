#pragma once

#include <string>

namespace Sonderhal {

// Turns a resource name into the full path the sound engine loads; an empty result means "not found".
// The file utilities install their resolver here; until then absolute paths of existing files
// resolve to themselves and everything else to the empty path.
using SoundPathResolver = std::string (*)(const char* name);
void setSoundPathResolver(SoundPathResolver resolver);
std::string resolveSoundPath(const char* name);

}  // namespace Sonderhal
