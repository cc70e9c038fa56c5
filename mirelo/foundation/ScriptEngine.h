#pragma once

#include <cstdint>
#include <vector>

#include "mirelo/foundation/EventTouch.h"

namespace mirelo {

class Acceleration;
class Ref;
class Touch;

// What a script event carries.
enum class ScriptEventKind : std::int32_t {
  Node = 0,               // data: a NodeScriptEventData
  Schedule = 1,           // data: a ScheduleScriptEventData
  LayerTouch = 2,         // data: a LayerTouchScriptEventData
  LayerTouches = 3,       // data: a LayerTouchesScriptEventData
  LayerKey = 4,           // data: a LayerKeyScriptEventData
  LayerAcceleration = 5,  // data: a LayerAccelerationScriptEventData
  Component = 6,          // data: a ComponentScriptEventData
  DirectorRestart = 11,   // no data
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

// A layer's one-at-a-time touch handler was called.
struct LayerTouchScriptEventData {
  Ref* layer;
  EventTouch::Phase phase;
  Touch* touch;
};

// A layer's all-at-once touch handler was called.
struct LayerTouchesScriptEventData {
  Ref* layer;
  EventTouch::Phase phase;
  const std::vector<Touch*>* touches;
};

// A layer's key handler was called.
struct LayerKeyScriptEventData {
  Ref* layer;
  bool pressed;  // false: released
  std::int32_t keyCode;
};

// A layer's accelerometer handler was called.
struct LayerAccelerationScriptEventData {
  Ref* layer;
  Acceleration* acceleration;
};

// The moments of a component's life that a component event reports.
enum class ComponentScriptAction : std::int32_t {
  Enter = 0,
  Exit = 1,
  Update = 2,
};

struct ComponentScriptEventData {
  Ref* component;
  ComponentScriptAction action;
  float seconds;  // updates only; 0 otherwise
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
