/*
 * Saves whether the clock was virtual, forces it virtual, and restores the saved setting
 * afterwards.
 */
#include "tests/support/ScopedVirtualClock.h"

#include "ioskit/Clock.h"

namespace support {

ScopedVirtualClock::ScopedVirtualClock() : wasVirtual_(ioskit::Clock::isVirtual()) {
  ioskit::Clock::setVirtual(true);
}

ScopedVirtualClock::~ScopedVirtualClock() {
  ioskit::Clock::setVirtual(wasVirtual_);
}

}  // namespace support
