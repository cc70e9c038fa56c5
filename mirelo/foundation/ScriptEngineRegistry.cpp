#include "mirelo/foundation/ScriptEngineRegistry.h"

#include <cstdint>

namespace mirelo {

namespace {
ScriptEngineRegistry* gRegistry = nullptr;
}  // namespace

ScriptEngineRegistry* ScriptEngineRegistry::getInstance() {
  if (!gRegistry) gRegistry = new ScriptEngineRegistry();
  return gRegistry;
}

void ScriptEngineRegistry::destroyInstance() {
  delete gRegistry;
  gRegistry = nullptr;
}

ScriptEngine* ScriptEngineRegistry::installedEngine() {
  return gRegistry ? gRegistry->engine_ : nullptr;
}

ScriptEngineRegistry::~ScriptEngineRegistry() {
  // Detach first so that objects the engine releases while it shuts down find no engine to notify.
  ScriptEngine* engine = engine_;
  engine_ = nullptr;
  delete engine;
}

void ScriptEngineRegistry::setScriptEngine(ScriptEngine* engine) {
  if (engine == engine_) return;
  ScriptEngine* old = engine_;
  engine_ = engine;
  delete old;
}

int ScriptEngineRegistry::sendNodeEvent(Ref* node, NodeScriptAction action) {
  if (!engine_) return 0;
  const auto code = static_cast<std::int32_t>(action);
  NodeScriptEventData data{node, &code};
  ScriptEvent event{ScriptEventKind::Node, &data};
  return engine_->postEvent(&event);
}

int ScriptEngineRegistry::sendScheduleEvent(int handler, float elapsed, Ref* target) {
  if (!engine_) return 0;
  ScheduleScriptEventData data{handler, elapsed, target};
  ScriptEvent event{ScriptEventKind::Schedule, &data};
  return engine_->postEvent(&event);
}

void ScriptEngineRegistry::sendDirectorRestartEvent() {
  if (!engine_) return;
  ScriptEvent event{ScriptEventKind::DirectorRestart, nullptr};
  engine_->postEvent(&event);
}

bool ScriptEngineRegistry::sendNodeEventOrClearScriptFlag(Ref* node, NodeScriptAction action) {
  if (!engine_) return false;
  if (engine_->isInScriptCall()) {
    engine_->setInScriptCall(false);
    return false;
  }
  return sendNodeEvent(node, action) != 0;
}

bool ScriptEngineRegistry::sendNodeEventUnlessInScript(Ref* node, NodeScriptAction action) {
  if (!engine_ || engine_->isInScriptCall()) return false;
  return sendNodeEvent(node, action) != 0;
}

}  // namespace mirelo
