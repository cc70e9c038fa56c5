#pragma once

#include <string>
#include <vector>

namespace ioskit {

// One request for an advertisement. Test devices are the devices that must only ever see test ads; the
// house ads of this platform are the same for every device.
struct AdRequest {
  std::vector<std::string> testDevices;
};

}  // namespace ioskit
