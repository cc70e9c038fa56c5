/*
 * Sizes a node to the window and turns input on and off on request. Setting an enable flag creates
 * an event listener whose callbacks call back into this layer and registers it with the node's
 * event dispatcher for this node; clearing the flag removes that listener. Touch mode and
 * swallowing are fixed when a touch listener is built, so changing either while touches are on
 * rebuilds the listener. The handlers do no work of their own: each forwards its event to the
 * script engine registry when the layer has a script type.
 */
#include "mirelo/scene/Layer.h"

#include <cstdio>
#include <new>

#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerAcceleration.h"
#include "mirelo/foundation/EventListenerKeyboard.h"
#include "mirelo/foundation/EventListenerTouchAllAtOnce.h"
#include "mirelo/foundation/EventListenerTouchOneByOne.h"
#include "mirelo/foundation/EventTouch.h"
#include "mirelo/foundation/ScriptEngineRegistry.h"
#include "mirelo/platform/Device.h"
#include "mirelo/scene/Director.h"

namespace mirelo {

Layer::Layer() {
  // Position places the layer's origin rather than its anchor point; the anchor is still set to
  // the centre.
  ignoreAnchorPointForPosition_ = true;
  setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer() = default;

Layer* Layer::create() {
  auto* layer = new (std::nothrow) Layer();
  if (layer == nullptr) return nullptr;
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool Layer::init() {
  // A layer starts as large as the window, in points.
  setContentSize(director_->getWinSize());
  return true;
}

std::string Layer::getDescription() const {
  char buffer[64];
  // snprintf cuts the text to fit the 64-byte buffer; any int tag fits.
  std::snprintf(buffer, sizeof buffer, "<Layer | Tag = %d>", static_cast<int>(tag_));
  return buffer;
}

void Layer::setTouchEnabled(bool enabled) {
  if (touchEnabled_ == enabled) return;
  touchEnabled_ = enabled;
  if (!enabled) {
    if (touchListener_ != nullptr && eventDispatcher_ != nullptr)
      eventDispatcher_->removeListener(touchListener_);
    touchListener_ = nullptr;
    return;
  }
  // An existing listener is left as it is, and without a dispatcher there is nothing to register
  // with.
  if (touchListener_ != nullptr || eventDispatcher_ == nullptr) return;

  // ONE_BY_ONE delivers single touches and applies the swallow setting; any other mode gets an
  // all-at-once listener, which takes no swallow setting here.
  if (touchMode_ == ONE_BY_ONE) {
    auto* listener = EventListenerTouchOneByOne::create();
    if (listener == nullptr) return;
    listener->setSwallowTouches(swallowsTouches_);
    listener->setBeganCallback([this](Touch* touch, Event* event) { return onTouchBegan(touch, event); });
    listener->setMovedCallback([this](Touch* touch, Event* event) { onTouchMoved(touch, event); });
    listener->setEndedCallback([this](Touch* touch, Event* event) { onTouchEnded(touch, event); });
    listener->setCancelledCallback([this](Touch* touch, Event* event) { onTouchCancelled(touch, event); });
    touchListener_ = listener;
  } else {
    auto* listener = EventListenerTouchAllAtOnce::create();
    if (listener == nullptr) return;
    listener->setBeganCallback(
        [this](const std::vector<Touch*>& touches, Event* event) { onTouchesBegan(touches, event); });
    listener->setMovedCallback(
        [this](const std::vector<Touch*>& touches, Event* event) { onTouchesMoved(touches, event); });
    listener->setEndedCallback(
        [this](const std::vector<Touch*>& touches, Event* event) { onTouchesEnded(touches, event); });
    listener->setCancelledCallback(
        [this](const std::vector<Touch*>& touches, Event* event) { onTouchesCancelled(touches, event); });
    touchListener_ = listener;
  }
  // One registration covers both kinds of listener; touchListener_ keeps the pointer so a later
  // disable can remove it.
  eventDispatcher_->addNodeListener(touchListener_, this);
}

void Layer::setTouchMode(int32_t mode) {
  if (touchMode_ == mode) return;
  touchMode_ = mode;
  // A listener built with the old mode is torn down and remade; with touches off, the new mode
  // waits for the next enable.
  if (touchEnabled_) {
    setTouchEnabled(false);
    setTouchEnabled(true);
  }
}

void Layer::setSwallowsTouches(bool swallowsTouches) {
  if (swallowsTouches_ == swallowsTouches) return;
  swallowsTouches_ = swallowsTouches;
  if (touchEnabled_) {
    setTouchEnabled(false);
    setTouchEnabled(true);
  }
}

void Layer::setAccelerometerEnabled(bool enabled) {
  if (accelerometerEnabled_ == enabled) return;
  accelerometerEnabled_ = enabled;
  // The device is switched whether or not a dispatcher exists; any old listener is removed, and a
  // new one is made only when enabling.
  Device::setAccelerometerEnabled(enabled);
  if (accelerationListener_ != nullptr && eventDispatcher_ != nullptr) {
    eventDispatcher_->removeListener(accelerationListener_);
  }
  accelerationListener_ = nullptr;
  if (enabled && eventDispatcher_ != nullptr) {
    auto* listener = EventListenerAcceleration::create(
        [this](Acceleration* acceleration, Event* event) { onAcceleration(acceleration, event); });
    if (listener == nullptr) return;
    accelerationListener_ = listener;
    eventDispatcher_->addNodeListener(listener, this);
  }
}

void Layer::setAccelerometerInterval(double interval) {
  // The interval reaches the device only while the accelerometer is on and the layer is running;
  // otherwise it is dropped, not stored. It is narrowed to float.
  if (accelerometerEnabled_ && running_) Device::setAccelerometerInterval(static_cast<float>(interval));
}

void Layer::setKeyboardEnabled(bool enabled) {
  if (keyboardEnabled_ == enabled) return;
  keyboardEnabled_ = enabled;
  // Follows the accelerometer's pattern: remove any old listener, then make and register a new one
  // only when enabling.
  if (keyboardListener_ != nullptr && eventDispatcher_ != nullptr)
    eventDispatcher_->removeListener(keyboardListener_);
  keyboardListener_ = nullptr;
  if (enabled && eventDispatcher_ != nullptr) {
    auto* listener = EventListenerKeyboard::create();
    if (listener == nullptr) return;
    listener->setKeyPressedCallback([this](KeyCode key, Event* event) { onKeyPressed(key, event); });
    listener->setKeyReleasedCallback([this](KeyCode key, Event* event) { onKeyReleased(key, event); });
    keyboardListener_ = listener;
    eventDispatcher_->addNodeListener(listener, this);
  }
}

// A script binding installed for this layer's script type hears of every handler call; with none, the
// handlers do nothing (but claim a touch that begins).
void Layer::postTouchToScript(EventTouch::Phase phase, Touch* touch) {
  if (scriptType_ != 0) ScriptEngineRegistry::getInstance()->sendLayerTouchEvent(this, phase, touch);
}

// Forwards the all-at-once handlers' events the same way, with the whole touch list.
void Layer::postTouchesToScript(EventTouch::Phase phase, const std::vector<Touch*>& touches) {
  if (scriptType_ != 0) ScriptEngineRegistry::getInstance()->sendLayerTouchesEvent(this, phase, touches);
}

bool Layer::onTouchBegan(Touch* touch, Event* /*event*/) {
  postTouchToScript(EventTouch::Phase::Began, touch);
  return true;  // whatever a script binding answers
}

void Layer::onTouchMoved(Touch* touch, Event* /*event*/) {
  postTouchToScript(EventTouch::Phase::Moved, touch);
}

void Layer::onTouchEnded(Touch* touch, Event* /*event*/) {
  postTouchToScript(EventTouch::Phase::Ended, touch);
}

void Layer::onTouchCancelled(Touch* touch, Event* /*event*/) {
  postTouchToScript(EventTouch::Phase::Cancelled, touch);
}

void Layer::onTouchesBegan(const std::vector<Touch*>& touches, Event* /*event*/) {
  postTouchesToScript(EventTouch::Phase::Began, touches);
}

void Layer::onTouchesMoved(const std::vector<Touch*>& touches, Event* /*event*/) {
  postTouchesToScript(EventTouch::Phase::Moved, touches);
}

void Layer::onTouchesEnded(const std::vector<Touch*>& touches, Event* /*event*/) {
  postTouchesToScript(EventTouch::Phase::Ended, touches);
}

void Layer::onTouchesCancelled(const std::vector<Touch*>& touches, Event* /*event*/) {
  postTouchesToScript(EventTouch::Phase::Cancelled, touches);
}

void Layer::onAcceleration(Acceleration* acceleration, Event* /*event*/) {
  // Acceleration reaches the registry only when there is a script type, as touches do.
  if (scriptType_ != 0) ScriptEngineRegistry::getInstance()->sendLayerAccelerationEvent(this, acceleration);
}

void Layer::onKeyPressed(KeyCode keyCode, Event* /*event*/) {
  // The bool tells the registry a press (true) from a release (false).
  if (scriptType_ != 0) ScriptEngineRegistry::getInstance()->sendLayerKeyEvent(this, true, keyCode);
}

void Layer::onKeyReleased(KeyCode keyCode, Event* /*event*/) {
  if (scriptType_ != 0) ScriptEngineRegistry::getInstance()->sendLayerKeyEvent(this, false, keyCode);
}

}  // namespace mirelo
