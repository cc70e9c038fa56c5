/*
 * Checks Locale's parsing of identifiers into language, script and region, and how the
 * preferred-languages list is built from the IOSKIT_LANGUAGES and LANG environment variables.
 */
#include <gtest/gtest.h>

#include "ioskit/foundation/Locale.h"
#include "tests/support/ScopedEnv.h"

using ioskit::Locale;
using support::ScopedEnv;

namespace {

TEST(LocaleTest, SplitsIdentifiers) {
  struct Case {
    const char* id;
    const char* language;
    const char* script;
    const char* region;
  };
  // Hyphen and underscore both separate parts, and case is normalised ("br" becomes "BR"). A
  // four-letter part is a script, and a three-digit region is accepted. Anything after '.' or '@'
  // is ignored. C, POSIX, empty text and a language containing a digit all give empty parts.
  const Case cases[] = {
      {"en", "en", "", ""},
      {"fr-CA", "fr", "", "CA"},
      {"pt_br", "pt", "", "BR"},
      {"zh-Hans-CN", "zh", "Hans", "CN"},
      {"sr_latn_RS", "sr", "Latn", "RS"},
      {"es-419", "es", "", "419"},
      {"de_DE.UTF-8@euro", "de", "", "DE"},
      {"ast", "ast", "", ""},
      {"C", "", "", ""},
      {"POSIX", "", "", ""},
      {"", "", "", ""},
      {"e1-US", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Locale::Components parts = Locale::componentsFromLocaleIdentifier(c.id);
    EXPECT_EQ(parts.language, c.language);
    EXPECT_EQ(parts.script, c.script);
    EXPECT_EQ(parts.region, c.region);
  }
}

TEST(LocaleTest, PreferredLanguagesComeFromTheEnvironment) {
  struct Case {
    std::optional<std::string> languages;
    std::optional<std::string> lang;
    std::vector<std::string> expected;
  };
  // IOSKIT_LANGUAGES is split on commas, trimmed, emptied of blanks and hyphenated, and it wins
  // when it yields anything. Otherwise LANG's language and region are used. The C locale, no
  // setting at all, or only invalid entries such as "1,2" fall back to "en".
  const Case cases[] = {
      {"fr_FR, en ,,de", "ja_JP.UTF-8", {"fr-FR", "en", "de"}},
      {std::nullopt, "ja_JP.UTF-8", {"ja-JP"}},
      {"", "it_IT", {"it-IT"}},
      {std::nullopt, "C.UTF-8", {"en"}},
      {std::nullopt, std::nullopt, {"en"}},
      {"1,2", std::nullopt, {"en"}},
  };
  for (const auto& c : cases) {
    // A nullopt value leaves the variable unset while this case runs.
    ScopedEnv languages("IOSKIT_LANGUAGES", c.languages);
    ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(Locale::preferredLanguages(), c.expected)
        << c.languages.value_or("-") << " " << c.lang.value_or("-");
  }
}

}  // namespace
