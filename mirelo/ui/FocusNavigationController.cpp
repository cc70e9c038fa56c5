/*
 * Keeps one event listener retained and registered while alive: construction sets its fixed
 * priority, unpauses it and adds it to the director's dispatcher; destruction removes and releases
 * it. A null listener skips both.
 */
#include "mirelo/ui/FocusNavigationController.h"

#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListener.h"
#include "mirelo/scene/Director.h"

namespace mirelo::ui {

FocusNavigationController::FocusNavigationController(EventListener* listener, int32_t fixedPriority)
    : listener_(listener) {
  safeRetain(listener_);
  if (!listener_) return;
  listener_->setFixedPriority(fixedPriority);
  listener_->setRegistered(true);
  listener_->setPaused(false);
  Director::getInstance()->getEventDispatcher()->addListener(listener_);
}

FocusNavigationController::~FocusNavigationController() {
  if (!listener_) return;
  Director::getInstance()->getEventDispatcher()->removeListener(listener_);
  listener_->release();
}

}  // namespace mirelo::ui
