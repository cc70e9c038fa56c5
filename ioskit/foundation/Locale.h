#pragma once

#include <string>
#include <vector>

namespace ioskit {

// Language preferences of the user and the parts of a locale identifier.
class Locale {
 public:
  struct Components {
    std::string language;  // "fr", lower case; empty when the identifier has none
    std::string script;    // "Hans", title case; empty when absent
    std::string region;    // "CA" or "419"; empty when absent
  };

  // The user's languages, most preferred first, as identifiers like "fr-CA": from the environment
  // variable IOSKIT_LANGUAGES (a comma-separated list), else from LANG ("fr_CA.UTF-8" gives "fr-CA").
  // Never empty: with nothing usable the list is ["en"].
  static std::vector<std::string> preferredLanguages();

  // Splits "zh-Hans-CN", "pt_BR", "de_DE.UTF-8@euro" and the like. Both "-" and "_" separate parts; an
  // encoding (".UTF-8") and modifier ("@euro") are ignored. An identifier whose first part is not a
  // language code of 2 or 3 letters gives empty components.
  static Components componentsFromLocaleIdentifier(const std::string& identifier);

  // The identifier rebuilt from its components with "-" ("zh-Hans-CN"); "" for an invalid identifier.
  static std::string canonicalIdentifier(const std::string& identifier);
};

}  // namespace ioskit
