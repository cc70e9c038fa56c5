/*
 * Answers which sharing services are on by reading IOSKIT_SHARE afresh on each call and splitting
 * it at commas. name gives each service's word in that list, and settingFor the setting that would
 * turn the service on.
 */
#include "ioskit/social/SharingServices.h"

#include "ioskit/Environment.h"
#include "ioskit/Log.h"

namespace ioskit {

const char* SharingServices::name(Service service) {
  switch (service) {
    case Service::Social:
      return "social";
    case Service::Microblog:
      return "microblog";
    case Service::Message:
      return "message";
    case Service::Mail:
      return "mail";
  }
  // Reached only for a value outside the enum.
  return "";
}

std::string SharingServices::settingFor(Service service) {
  return std::string("IOSKIT_SHARE=") + name(service);
}

bool SharingServices::isAvailable(Service service) {
  const std::string list = Environment::get("IOSKIT_SHARE", "");
  bool found = false;
  size_t start = 0;
  // The <= keeps the text after the last comma, or the whole string when there is no comma, in the
  // loop. For example, "mail,,all" yields "mail", "" and "all", and the empty item is skipped.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    const std::string item = list.substr(start, comma - start);
    start = comma + 1;
    if (item.empty()) continue;
    // The loop does not stop at a match, so every unknown word in the list is still logged, and
    // that happens again on each call.
    if (item == "all" || item == name(service)) {
      found = true;
    } else if (item != "social" && item != "microblog" && item != "message" && item != "mail" &&
               item != "all") {
      log("IOSKIT_SHARE: '%s' is not a sharing service (social, microblog, message, mail, all); ignored",
          item.c_str());
    }
  }
  return found;
}

}  // namespace ioskit
