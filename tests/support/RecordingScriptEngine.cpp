#include "tests/support/RecordingScriptEngine.h"

#include "mirelo/foundation/ScriptEngineRegistry.h"

namespace mirelo::test {

RecordingScriptEngine::~RecordingScriptEngine() {
  if (deleted_) *deleted_ = true;
}

RecordingScriptEngine* RecordingScriptEngine::install(RecordingScriptEngine* engine) {
  ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
  return engine;
}

int RecordingScriptEngine::postEvent(ScriptEvent* event) {
  Posted record{event->kind};
  if (event->kind == ScriptEventKind::Node && event->data) {
    const auto* data = static_cast<const NodeScriptEventData*>(event->data);
    record.node = data->node;
    record.action = *data->action;
  } else if (event->kind == ScriptEventKind::Schedule && event->data) {
    const auto* data = static_cast<const ScheduleScriptEventData*>(event->data);
    record.node = data->target;
    record.handler = data->handler;
    record.elapsed = data->elapsed;
  }
  posted.push_back(record);
  if (onPost) onPost(record);
  return answer;
}

ScopedScriptEngine::~ScopedScriptEngine() {
  ScriptEngineRegistry::destroyInstance();
}

std::vector<int32_t> RecordingScriptEngine::nodeActionsOf(const Ref* node) const {
  std::vector<int32_t> actions;
  for (const Posted& p : posted) {
    if (p.kind == ScriptEventKind::Node && p.node == node) actions.push_back(p.action);
  }
  return actions;
}

}  // namespace mirelo::test
