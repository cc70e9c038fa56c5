#pragma once

#include <string>

namespace ioskit {

// Which sharing services this desktop offers. A phone has accounts and apps for them; a desktop session has
// none of that set up, so every service is off unless the environment lists it: IOSKIT_SHARE holds a
// comma-separated list of "social", "microblog", "message" and "mail" (or "all"). Read on every question,
// so a test can switch services on and off.
class SharingServices {
 public:
  enum class Service { Social, Microblog, Message, Mail };

  static bool isAvailable(Service service);
  static const char* name(Service service);
  // The setting that offers the service, for the log line of a share that found it off.
  static std::string settingFor(Service service);
};

}  // namespace ioskit
