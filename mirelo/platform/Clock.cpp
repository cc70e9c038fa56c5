/*
 * Answers the director's frame time by passing the call to the ioskit clock.
 */
#include "mirelo/platform/Clock.h"

#include "ioskit/Clock.h"

namespace mirelo {

double Clock::now() {
  return ioskit::Clock::now();
}

}  // namespace mirelo
