#include "mirelo/foundation/Ref.h"

#include <cassert>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/ScriptEngineRegistry.h"

namespace mirelo {

namespace {
// Incremented before use, so the first object of the process gets id 1.
unsigned int gObjectIdCounter = 0;
}  // namespace

Ref::Ref() : objectId_(++gObjectIdCounter) {}

Ref::~Ref() {
  // A script binding may hold a script object for this one: tell it the object is going away.
  ScriptEngine* engine = ScriptEngineRegistry::installedEngine();
  if (engine && (scriptHandlerId_ != 0 || engine->scriptKind() == 2)) engine->dropObject(this);
}

void Ref::retain() {
  assert(referenceCount_ > 0 && "retain of a released object");
  ++referenceCount_;
}

void Ref::release() {
  assert(referenceCount_ > 0 && "release of a released object");
  --referenceCount_;
  if (referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePoolStack::getInstance()->getCurrentPool()->addObject(this);
  return this;
}

}  // namespace mirelo
