#pragma once

// RecordingScriptEngine: a script engine that records what the engine's hooks hand to it and answers as
// told. The registry owns the engine once installed; ScopedScriptEngine installs one for a scope and
// destroys the registry (and the engine) at its end. A test that needs a hook of its own derives from it
// and hands its engine to ScopedScriptEngine.
//
//   ScopedScriptEngine engine(2);
//   engine->answer = 1;  // take node events over
//   node->onEnter();
//   EXPECT_EQ(engine->posted.size(), 1u);
//
// Nodes, components and layers take their script type from the engine installed when they are made, so
// install it first; an engine of kind 0 leaves them untouched and still hears every other hook.

#include <cstdint>
#include <functional>
#include <vector>

#include "mirelo/foundation/ScriptEngine.h"

namespace mirelo::test {

class RecordingScriptEngine : public ScriptEngine {
 public:
  struct Posted {
    ScriptEventKind kind;
    // The node of a node event, the target of a schedule event, the layer or component of the others.
    Ref* node = nullptr;
    int32_t action = -1;  // node events, component events
    int handler = 0;      // schedule events
    float elapsed = 0;    // schedule events, component updates
    int32_t phase = -1;   // touch events, as EventTouch numbers the phases
    Touch* touch = nullptr;
    std::vector<Touch*> touches;
    int32_t keyCode = -1;  // key events
    bool pressed = false;
    Acceleration* acceleration = nullptr;
  };

  // deleted, when given, is set when the engine is deleted.
  explicit RecordingScriptEngine(int kind, bool* deleted = nullptr) : kind_(kind), deleted_(deleted) {}
  ~RecordingScriptEngine() override;
  // The engine installed in the registry, which owns it from then on.
  static RecordingScriptEngine* install(RecordingScriptEngine* engine);
  // A new engine installed in the registry.
  static RecordingScriptEngine* install(int kind, bool* deleted = nullptr) {
    return install(new RecordingScriptEngine(kind, deleted));
  }

  int scriptKind() const override { return kind_; }
  void dropObject(Ref* object) override { dropped.push_back(object); }
  void dropHandler(int handler) override { droppedHandlers.push_back(handler); }
  int postEvent(ScriptEvent* event) override;
  void setInScriptCall(bool value) override { inScriptCall = value; }
  bool isInScriptCall() const override { return inScriptCall; }

  // The node events posted for one node, as action codes, in order.
  std::vector<int32_t> nodeActionsOf(const Ref* node) const;

  std::vector<Posted> posted;
  std::vector<Ref*> dropped;
  std::vector<int> droppedHandlers;
  bool inScriptCall = false;
  int answer = 0;                             // what postEvent returns
  std::function<void(const Posted&)> onPost;  // runs after each event is recorded

 private:
  int kind_;
  bool* deleted_;
};

class ScopedScriptEngine {
 public:
  explicit ScopedScriptEngine(int kind) : engine_(RecordingScriptEngine::install(kind)) {}
  // Installs an engine made by the caller (of a derived kind); the registry owns it.
  explicit ScopedScriptEngine(RecordingScriptEngine* engine)
      : engine_(RecordingScriptEngine::install(engine)) {}
  ~ScopedScriptEngine();
  ScopedScriptEngine(const ScopedScriptEngine&) = delete;
  ScopedScriptEngine& operator=(const ScopedScriptEngine&) = delete;
  RecordingScriptEngine* operator->() const { return engine_; }
  RecordingScriptEngine* get() const { return engine_; }

 private:
  RecordingScriptEngine* engine_;
};

}  // namespace mirelo::test
