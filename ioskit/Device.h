#pragma once

#include <string>

namespace ioskit {

// The current device: system version and interface idiom. Chosen by IOSKIT_SYSTEM_VERSION (default "7.1") and
// IOSKIT_IDIOM ("phone" or "pad", default phone).
class Device {
 public:
  enum class Idiom : int { Phone = 0, Pad = 1 };

  static Device& current();

  const std::string& systemVersion() const { return systemVersion_; }
  // The leading number of the version as a float ("7.1" -> 7.1, "8.4.1" -> 8.4).
  float systemVersionFloat() const;
  // Numeric comparison of dotted versions: -1, 0 or 1 ("7.10" is above "7.9").
  static int compareVersions(const std::string& a, const std::string& b);
  Idiom userInterfaceIdiom() const { return idiom_; }
  std::string model() const { return idiom_ == Idiom::Pad ? "iPad" : "iPhone"; }

  void setSystemVersion(const std::string& version) { systemVersion_ = version; }
  void setUserInterfaceIdiom(Idiom idiom) { idiom_ = idiom; }
  void reload();

 private:
  Device();
  std::string systemVersion_;
  Idiom idiom_ = Idiom::Phone;
};

}  // namespace ioskit
