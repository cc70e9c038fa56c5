#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mirelo/foundation/EventTouch.h"
#include "mirelo/scene/Node.h"

namespace mirelo {

class Acceleration;
class Event;
class EventListener;
class Touch;

// A full-window node meant to receive input: it can register, for itself, a touch listener (one
// touch at a time or all at once), an accelerometer listener and a keyboard listener, each bound to
// its own virtual handlers. Its position names its lower-left corner.
class Layer : public Node {
 public:
  using KeyCode = int32_t;

  enum TouchMode : int32_t { ALL_AT_ONCE = 0, ONE_BY_ONE = 1 };

  static Layer* create();

  std::string getDescription() const override;
  bool init() override;

  // Reserved hooks: nothing calls them.
  virtual bool unusedTouchBegan(Touch*, Event*) { return false; }
  virtual void unusedTouchMoved(Touch*, Event*) {}
  virtual void unusedTouchEnded(Touch*, Event*) {}
  virtual void unusedTouchCancelled(Touch*, Event*) {}
  virtual void unusedTouchesBegan(const std::vector<Touch*>&, Event*) {}
  virtual void unusedTouchesMoved(const std::vector<Touch*>&, Event*) {}
  virtual void unusedTouchesEnded(const std::vector<Touch*>&, Event*) {}
  virtual void unusedTouchesCancelled(const std::vector<Touch*>&, Event*) {}

  // The handlers below tell a script binding installed for the layer's script type of each call and
  // otherwise do nothing; onTouchBegan claims the touch whatever the binding answers.
  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);

  virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
  virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
  virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
  virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

  virtual void unusedHookA() {}
  virtual void onAcceleration(Acceleration* acceleration, Event* event);
  virtual void unusedHookB() {}

  virtual void setTouchMode(int32_t mode);
  virtual int32_t getTouchMode() const { return touchMode_; }
  virtual void setSwallowsTouches(bool swallowsTouches);
  virtual bool isSwallowsTouches() const { return swallowsTouches_; }

  virtual bool isAccelerometerEnabled() const { return accelerometerEnabled_; }
  virtual void setAccelerometerEnabled(bool enabled);
  virtual void setAccelerometerInterval(double interval);

  virtual bool isKeyboardEnabled() const { return keyboardEnabled_; }
  virtual void setKeyboardEnabled(bool enabled);
  virtual void unusedHookC() {}
  virtual void unusedHookD() {}

  virtual void onKeyPressed(KeyCode keyCode, Event* event);
  virtual void onKeyReleased(KeyCode keyCode, Event* event);

  virtual bool isKeyInputEnabled() const { return isKeyboardEnabled(); }
  virtual void setKeyInputEnabled(bool enabled) { setKeyboardEnabled(enabled); }

  virtual void unusedHookE() {}
  virtual void unusedHookF() {}

  void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return touchEnabled_; }

  EventListener* getTouchListener() const { return touchListener_; }
  EventListener* getKeyboardListener() const { return keyboardListener_; }
  EventListener* getAccelerationListener() const { return accelerationListener_; }

 protected:
  Layer();
  ~Layer() override;

  bool touchEnabled_ = false;
  bool accelerometerEnabled_ = false;
  bool keyboardEnabled_ = false;
  EventListener* touchListener_ = nullptr;
  EventListener* keyboardListener_ = nullptr;
  EventListener* accelerationListener_ = nullptr;
  int32_t touchMode_ = ALL_AT_ONCE;
  bool swallowsTouches_ = true;

 private:
  // Tell a script binding installed for this layer's script type of a touch handler's call.
  void postTouchToScript(EventTouch::Phase phase, Touch* touch);
  void postTouchesToScript(EventTouch::Phase phase, const std::vector<Touch*>& touches);
};

}  // namespace mirelo
