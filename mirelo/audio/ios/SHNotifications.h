#pragma once

namespace mirelo {

// Names of the sound engine's notifications on the platform's default notification centre.
inline constexpr const char* kSHN_AudioManagerInitialised = "kSHN_AudioManagerInitialised";
inline constexpr const char* kSHN_BadAlContext = "kSHN_BadAlContext";
inline constexpr const char* kSHN_AsynchLoadComplete = "kSHN_AsynchLoadComplete";

}  // namespace mirelo
