/*
 * Answers the texture hooks from the Configuration singleton and holds the process-wide hook
 * table.
 */
#include "mirelo/render/RenderHooks.h"

#include "mirelo/foundation/Configuration.h"

namespace mirelo {

int configuredMaxTextureSize() {
  // Without a configuration instance, the size is 0 and each compressed family reads as
  // unsupported.
  Configuration* configuration = Configuration::getInstance();
  return configuration ? configuration->getMaxTextureSize() : 0;
}
bool configuredPVRTC() {
  Configuration* configuration = Configuration::getInstance();
  return configuration && configuration->supportsPVRTC();
}
bool configuredETC() {
  Configuration* configuration = Configuration::getInstance();
  return configuration && configuration->supportsETC();
}
bool configuredS3TC() {
  Configuration* configuration = Configuration::getInstance();
  return configuration && configuration->supportsS3TC();
}
bool configuredATITC() {
  Configuration* configuration = Configuration::getInstance();
  return configuration && configuration->supportsATITC();
}

RenderHooks& renderHooks() {
  // A function-local static, built on the first call; every caller then shares this table, which
  // ScopedRenderHooks overwrites and restores.
  static RenderHooks hooks;
  return hooks;
}

}  // namespace mirelo
