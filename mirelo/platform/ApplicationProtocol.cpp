/*
 * Destroys the script-engine registry and the autorelease pool stack when the application object
 * goes away.
 */
#include "mirelo/platform/ApplicationProtocol.h"

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/ScriptEngineRegistry.h"

namespace mirelo {

ApplicationProtocol::~ApplicationProtocol() {
  ScriptEngineRegistry::destroyInstance();
  AutoreleasePoolStack::destroyInstance();
}

}  // namespace mirelo
