#pragma once

#include "mirelo/foundation/ScriptEngine.h"

namespace mirelo {

// Holds the one installed script engine, if any. With none installed every hook is a null test.
class ScriptEngineRegistry {
 public:
  // The holder, created with no engine on first use.
  static ScriptEngineRegistry* getInstance();
  // Deletes the installed engine and the holder.
  static void destroyInstance();
  // The installed engine, or null; unlike getInstance this never creates the holder, so it is safe from
  // destructors that run after destroyInstance.
  static ScriptEngine* installedEngine();

  ScriptEngine* getScriptEngine() const { return engine_; }
  // Installs engine, taking ownership; a different engine installed before is deleted.
  void setScriptEngine(ScriptEngine* engine);

  // When the engine is inside a call from script, clears that state and returns false; otherwise sends a
  // node event and returns whether the engine's answer was non-zero. False with no engine.
  bool sendNodeEventOrClearScriptFlag(Ref* node, NodeScriptAction action);
  // As above, but leaves the engine's in-script state alone.
  bool sendNodeEventUnlessInScript(Ref* node, NodeScriptAction action);
  // Sends a node event and returns the engine's answer; 0 with no engine.
  int sendNodeEvent(Ref* node, NodeScriptAction action);
  // Runs the script function `handler` with the seconds elapsed; target is the node it updates, if any.
  // Returns the engine's answer; 0 with no engine.
  int sendScheduleEvent(int handler, float elapsed, Ref* target);
  // Tells the engine that the director restarted; nothing with no engine.
  void sendDirectorRestartEvent();

  // A layer's input handlers: each returns the engine's answer, 0 with no engine.
  int sendLayerTouchEvent(Ref* layer, EventTouch::Phase phase, Touch* touch);
  int sendLayerTouchesEvent(Ref* layer, EventTouch::Phase phase, const std::vector<Touch*>& touches);
  int sendLayerKeyEvent(Ref* layer, bool pressed, std::int32_t keyCode);
  int sendLayerAccelerationEvent(Ref* layer, Acceleration* acceleration);
  // A component's enter, exit or update (with its seconds); the engine's answer, 0 with no engine.
  int sendComponentEvent(Ref* component, ComponentScriptAction action, float seconds = 0);

 private:
  // Posts an event to the engine, which the caller has checked is installed.
  int post(ScriptEventKind kind, void* data) {
    ScriptEvent event{kind, data};
    return engine_->postEvent(&event);
  }

  ScriptEngineRegistry() = default;
  ~ScriptEngineRegistry();
  ScriptEngineRegistry(const ScriptEngineRegistry&) = delete;
  ScriptEngineRegistry& operator=(const ScriptEngineRegistry&) = delete;

  ScriptEngine* engine_ = nullptr;
};

}  // namespace mirelo
