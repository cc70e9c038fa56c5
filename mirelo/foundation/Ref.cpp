#include "mirelo/foundation/Ref.h"

#include <atomic>
#include <cassert>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/ScriptEngineRegistry.h"

namespace mirelo {

namespace {
// Incremented before use, so the first object of the process gets id 1. Objects are made on other threads
// too (the image read-ahead and the texture loader decode into images of their own), so the counter is
// drawn from atomically: two objects never share an id.
std::atomic<unsigned int> gObjectIdCounter{0};
}  // namespace

Ref::Ref() : objectId_(gObjectIdCounter.fetch_add(1, std::memory_order_relaxed) + 1) {}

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
