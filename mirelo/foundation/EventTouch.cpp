/*
 * Builds a touch event whose touch list already has room for kMaxTouches pointers.
 */
#include "mirelo/foundation/EventTouch.h"

namespace mirelo {

EventTouch::EventTouch() : Event(EventKind::Touch) {
  touches_.reserve(kMaxTouches);
}

}  // namespace mirelo
