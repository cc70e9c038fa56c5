#pragma once

#include <optional>
#include <string>

namespace support {

// Sets (or, with nullopt, unsets) an environment variable for the life of the object, then puts back
// what was there before.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace support
