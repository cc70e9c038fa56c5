#pragma once

#include <string>

namespace ioskit {

// What a failed platform service hands to its completion: a domain, a code and a sentence for the user.
struct Error {
  std::string domain;
  int code = 0;
  std::string localizedDescription;
};

}  // namespace ioskit
