/*
 * Turns each script event posted by the engine into a flat Posted entry, copying the fields that
 * belong to its kind, then runs the optional onPost callback and returns the configured answer.
 * install hands the engine to the registry, and ScopedScriptEngine ends that ownership by
 * destroying the registry. The destructor reports its own deletion through the optional flag.
 * nodeActionsOf filters the recorded list afterwards.
 */
#include "tests/support/RecordingScriptEngine.h"

#include "mirelo/foundation/ScriptEngineRegistry.h"

namespace mirelo::test {

// With no flag given nothing is written, so tests that do not care about deletion can pass
// nothing.
RecordingScriptEngine::~RecordingScriptEngine() {
  if (deleted_) *deleted_ = true;
}

// After this call the caller holds only a borrowed pointer, valid until the registry is destroyed.
RecordingScriptEngine* RecordingScriptEngine::install(RecordingScriptEngine* engine) {
  ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
  return engine;
}

int RecordingScriptEngine::postEvent(ScriptEvent* event) {
  Posted record{event->kind};
  // An event without data falls through to the DirectorRestart case, so no data is read and only
  // its real kind is kept.
  switch (event->data ? event->kind : ScriptEventKind::DirectorRestart) {
    case ScriptEventKind::Node: {
      const auto* data = static_cast<const NodeScriptEventData*>(event->data);
      record.node = data->node;
      // action is held by pointer, so the value it has at post time is what gets recorded.
      record.action = *data->action;
      break;
    }
    case ScriptEventKind::Schedule: {
      const auto* data = static_cast<const ScheduleScriptEventData*>(event->data);
      record.node = data->target;
      record.handler = data->handler;
      record.elapsed = data->elapsed;
      break;
    }
    case ScriptEventKind::LayerTouch: {
      const auto* data = static_cast<const LayerTouchScriptEventData*>(event->data);
      record.node = data->layer;
      record.phase = static_cast<int32_t>(data->phase);
      record.touch = data->touch;
      break;
    }
    case ScriptEventKind::LayerTouches: {
      const auto* data = static_cast<const LayerTouchesScriptEventData*>(event->data);
      record.node = data->layer;
      record.phase = static_cast<int32_t>(data->phase);
      // The touch list is copied, so the record stays valid after the event's own list is gone.
      record.touches = *data->touches;
      break;
    }
    case ScriptEventKind::LayerKey: {
      const auto* data = static_cast<const LayerKeyScriptEventData*>(event->data);
      record.node = data->layer;
      record.pressed = data->pressed;
      record.keyCode = data->keyCode;
      break;
    }
    case ScriptEventKind::LayerAcceleration: {
      const auto* data = static_cast<const LayerAccelerationScriptEventData*>(event->data);
      record.node = data->layer;
      record.acceleration = data->acceleration;
      break;
    }
    case ScriptEventKind::Component: {
      const auto* data = static_cast<const ComponentScriptEventData*>(event->data);
      record.node = data->component;
      // Component actions share the action field with node events, so only kind tells them apart.
      record.action = static_cast<int32_t>(data->action);
      record.elapsed = data->seconds;
      break;
    }
    case ScriptEventKind::DirectorRestart:
      break;
  }
  // The entry is stored before onPost runs, so the callback already finds it at the end of posted.
  posted.push_back(record);
  if (onPost) onPost(record);
  return answer;
}

// The engine is not deleted here; destroying the registry takes care of it.
ScopedScriptEngine::~ScopedScriptEngine() {
  ScriptEngineRegistry::destroyInstance();
}

// For example, with posted = Node(a,1), Component(a,2), Node(b,3), Node(a,4), the result for a is
// {1, 4}.
std::vector<int32_t> RecordingScriptEngine::nodeActionsOf(const Ref* node) const {
  std::vector<int32_t> actions;
  for (const Posted& p : posted) {
    if (p.kind == ScriptEventKind::Node && p.node == node) actions.push_back(p.action);
  }
  return actions;
}

}  // namespace mirelo::test
