#include "mirelo/scene/Component.h"

#include <new>

#include "mirelo/foundation/ScriptEngineRegistry.h"

namespace mirelo {

Component::Component() {
  if (ScriptEngine* engine = ScriptEngineRegistry::installedEngine()) scriptType_ = engine->scriptKind();
}

Component* Component::create() {
  auto* component = new (std::nothrow) Component();
  if (component == nullptr) return nullptr;
  if (!component->init()) {
    delete component;
    return nullptr;
  }
  component->autorelease();
  return component;
}

// A script binding would be told of these; none is installed, so they do nothing here.
void Component::onEnter() {}
void Component::onExit() {}
void Component::update(float /*delta*/) {}

}  // namespace mirelo
