/*
 * Holds the one device description for the process, built on first use from IOSKIT_SYSTEM_VERSION
 * and IOSKIT_IDIOM, where a malformed setting is logged and replaced by the default.
 * compareVersions orders dotted version strings.
 */
#include "ioskit/Device.h"

#include <cstdlib>

#include "ioskit/Environment.h"
#include "ioskit/Log.h"

namespace ioskit {

Device& Device::current() {
  static Device device;
  return device;
}

Device::Device() {
  reload();
}

void Device::reload() {
  std::string version = Environment::get("IOSKIT_SYSTEM_VERSION", "7.1");
  if (!Environment::parseVersion(version)) {
    log("IOSKIT_SYSTEM_VERSION '%s' is not a dotted version; using 7.1", version.c_str());
    version = "7.1";
  }
  systemVersion_ = version;
  std::string idiom = Environment::get("IOSKIT_IDIOM", "phone");
  if (idiom == "pad") {
    idiom_ = Idiom::Pad;
  } else {
    if (idiom != "phone") log("IOSKIT_IDIOM '%s' is neither phone nor pad; using phone", idiom.c_str());
    idiom_ = Idiom::Phone;
  }
}

// strtof stops at the second dot, which is how "8.4.1" yields 8.4; text without a leading number
// gives 0.
float Device::systemVersionFloat() const {
  return std::strtof(systemVersion_.c_str(), nullptr);
}

// Compares one dot-separated component at a time, and a side that has run out counts as 0. So
// "7.1" equals "7.1.0", and for "7.10" against "7.9" the second pass compares 10 with 9 and
// returns 1.
int Device::compareVersions(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    unsigned long x = 0, y = 0;
    // Anything but digits inside a component is skipped rather than trusted.
    for (; i < a.size() && a[i] != '.'; ++i) {
      if (a[i] >= '0' && a[i] <= '9') x = x * 10 + static_cast<unsigned long>(a[i] - '0');
    }
    for (; j < b.size() && b[j] != '.'; ++j) {
      if (b[j] >= '0' && b[j] <= '9') y = y * 10 + static_cast<unsigned long>(b[j] - '0');
    }
    if (x != y) return x < y ? -1 : 1;
    // Steps past the dot so that the next pass starts on the following component; a side already
    // at its end stays there and keeps reading 0.
    if (i < a.size()) ++i;
    if (j < b.size()) ++j;
  }
  return 0;
}

}  // namespace ioskit
