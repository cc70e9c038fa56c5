/*
 * Builds components whose enter, exit and update calls are forwarded to the installed script
 * engine when its kind, recorded at construction, is 2. create returns an autoreleased instance,
 * or null when allocation or init fails.
 */
#include "mirelo/scene/Component.h"

#include <new>

#include "mirelo/foundation/ScriptEngineRegistry.h"

namespace mirelo {

Component::Component() {
  // The kind is fixed here; with no engine installed it stays 0.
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

// A kind-2 script binding hears of these; with any other, or none, they do nothing.
void Component::onEnter() {
  if (scriptType_ == 2)
    ScriptEngineRegistry::getInstance()->sendComponentEvent(this, ComponentScriptAction::Enter);
}

void Component::onExit() {
  if (scriptType_ == 2)
    ScriptEngineRegistry::getInstance()->sendComponentEvent(this, ComponentScriptAction::Exit);
}

void Component::update(float delta) {
  if (scriptType_ == 2)
    ScriptEngineRegistry::getInstance()->sendComponentEvent(this, ComponentScriptAction::Update, delta);
}

}  // namespace mirelo
