#pragma once

#include <cstdint>

namespace mirelo {

class Ref;

// What a script event carries.
enum class ScriptEventKind : std::int32_t {
  Node = 0,              // data: a NodeScriptEventData
  Schedule = 1,          // data: a ScheduleScriptEventData
  DirectorRestart = 11,  // no data
};

// The node life-cycle moments a node event reports.
enum class NodeScriptAction : std::int32_t {
  Enter = 0,
  Exit = 1,
  EnterTransitionDidFinish = 2,
  ExitTransitionDidStart = 3,
};

struct NodeScriptEventData {
  Ref* node;
  const std::int32_t* action;  // a NodeScriptAction code
};

// A script function that runs on the scheduler: a node's per-frame update, or a script timer.
struct ScheduleScriptEventData {
  int handler;    // the binding's id of the function
  float elapsed;  // seconds since it last ran
  Ref* target;    // the node updated, or null for a script timer
};

struct ScriptEvent {
  ScriptEventKind kind;
  void* data;
};

// A script binding that the engine notifies of node life-cycle events, scheduled callbacks and deleted
// objects. The engine ships none; one is installed through ScriptEngineRegistry.
class ScriptEngine {
 public:
  virtual ~ScriptEngine() = default;
  // Which binding this is: 1 and 2 name the two that the engine's hooks tell apart.
  virtual int scriptKind() const = 0;
  // object is being deleted: forget the script object bound to it.
  virtual void dropObject(Ref* object) = 0;
  virtual void dropHandler(int handlerId) = 0;
  virtual int postEvent(ScriptEvent* event) = 0;
  virtual void setInScriptCall(bool inScriptCall) = 0;
  virtual bool isInScriptCall() const = 0;
};

}  // namespace mirelo
