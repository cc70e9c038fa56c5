/*
 * Keeps one lazily created holder for the installed script engine and turns each hook into a
 * ScriptEvent, which is a typed data struct on the stack wrapped with its kind and passed to
 * postEvent. Every send tests for an engine first, so with none installed each hook returns 0 or
 * false without building an event.
 */
#include "mirelo/foundation/ScriptEngineRegistry.h"

#include <cstdint>

namespace mirelo {

namespace {
// Null until the first getInstance, and null again after destroyInstance; installedEngine reads it
// without creating a holder.
ScriptEngineRegistry* gRegistry = nullptr;
}  // namespace

ScriptEngineRegistry* ScriptEngineRegistry::getInstance() {
  if (!gRegistry) gRegistry = new ScriptEngineRegistry();
  return gRegistry;
}

// The holder's destructor deletes the engine, and a later getInstance builds a fresh holder with
// no engine.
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

// Reinstalling the current engine returns early, because the delete below would otherwise destroy
// the engine that is still installed. The old engine is deleted only after engine_ is switched, so
// anything it notifies while shutting down reaches the new engine.
void ScriptEngineRegistry::setScriptEngine(ScriptEngine* engine) {
  if (engine == engine_) return;
  ScriptEngine* old = engine_;
  engine_ = engine;
  delete old;
}

int ScriptEngineRegistry::sendNodeEvent(Ref* node, NodeScriptAction action) {
  if (!engine_) return 0;
  const auto code = static_cast<std::int32_t>(action);
  // The engine receives pointers to these stack values, so they stay valid only until postEvent
  // returns.
  NodeScriptEventData data{node, &code};
  return post(ScriptEventKind::Node, &data);
}

int ScriptEngineRegistry::sendScheduleEvent(int handler, float elapsed, Ref* target) {
  if (!engine_) return 0;
  ScheduleScriptEventData data{handler, elapsed, target};
  return post(ScriptEventKind::Schedule, &data);
}

void ScriptEngineRegistry::sendDirectorRestartEvent() {
  if (!engine_) return;
  // A restart carries no data, so the event's data pointer is null.
  post(ScriptEventKind::DirectorRestart, nullptr);
}

int ScriptEngineRegistry::sendLayerTouchEvent(Ref* layer, EventTouch::Phase phase, Touch* touch) {
  if (!engine_) return 0;
  LayerTouchScriptEventData data{layer, phase, touch};
  return post(ScriptEventKind::LayerTouch, &data);
}

int ScriptEngineRegistry::sendLayerTouchesEvent(Ref* layer, EventTouch::Phase phase,
                                                const std::vector<Touch*>& touches) {
  if (!engine_) return 0;
  LayerTouchesScriptEventData data{layer, phase, &touches};
  return post(ScriptEventKind::LayerTouches, &data);
}

int ScriptEngineRegistry::sendLayerKeyEvent(Ref* layer, bool pressed, std::int32_t keyCode) {
  if (!engine_) return 0;
  LayerKeyScriptEventData data{layer, pressed, keyCode};
  return post(ScriptEventKind::LayerKey, &data);
}

int ScriptEngineRegistry::sendLayerAccelerationEvent(Ref* layer, Acceleration* acceleration) {
  if (!engine_) return 0;
  LayerAccelerationScriptEventData data{layer, acceleration};
  return post(ScriptEventKind::LayerAcceleration, &data);
}

int ScriptEngineRegistry::sendComponentEvent(Ref* component, ComponentScriptAction action, float seconds) {
  if (!engine_) return 0;
  ComponentScriptEventData data{component, action, seconds};
  return post(ScriptEventKind::Component, &data);
}

// For example, with the engine inside a script call, the first call only clears that state and
// returns false, and a second call then sends the event.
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
