/*
 * Checks how ioskit reads settings from the process environment: library defaults that yield to
 * the user's values and stay out of child programs, the size and version parsers, version
 * ordering, and how Screen and Device reload from IOSKIT_SCREEN, IOSKIT_SCALE,
 * IOSKIT_SYSTEM_VERSION and IOSKIT_IDIOM. Most cases are tables run in a loop, with the input
 * printed on failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ioskit/Device.h"
#include "ioskit/Environment.h"
#include "ioskit/Screen.h"
#include "tests/support/ScopedEnv.h"

namespace ioskit {
namespace {

// A setting the process gives its libraries fills in only what the user left unset, and programs the process
// starts see the user's environment: their own value where they set one, nothing where they did not.
TEST(EnvironmentTest, LibrarySettingsKeepTheUsersValuesAndStayOutOfChildPrograms) {
  // Each call rebuilds the child environment, so it reflects any setting made since the last
  // check.
  const auto childHas = [](const std::string& entry) {
    const std::vector<std::string> env = Environment::forChildren();
    return std::find(env.begin(), env.end(), entry) != env.end();
  };
  // The variable is unset first, so getenv returns the library value while childHas must not find
  // it.
  support::ScopedEnv unset("IOSKIT_TEST_LIBRARY_SETTING", std::nullopt);
  Environment::setForLibraries("IOSKIT_TEST_LIBRARY_SETTING", "0");
  EXPECT_STREQ(std::getenv("IOSKIT_TEST_LIBRARY_SETTING"), "0");
  EXPECT_FALSE(childHas("IOSKIT_TEST_LIBRARY_SETTING=0"));

  support::ScopedEnv users("IOSKIT_TEST_USER_SETTING", "3");
  Environment::setForLibraries("IOSKIT_TEST_USER_SETTING", "0");
  EXPECT_STREQ(std::getenv("IOSKIT_TEST_USER_SETTING"), "3");
  EXPECT_TRUE(childHas("IOSKIT_TEST_USER_SETTING=3"));
}

TEST(EnvironmentTest, ParsesScreenSizesAndRefusesMalformedOnes) {
  // Accepted sizes are two positive finite numbers up to 16384 joined by a lowercase x, with no
  // spaces. The cases refuse 16385, zero, negatives, nan and inf, a third part and an uppercase X.
  struct Case {
    const char* text;
    bool ok;
    Size size;
  } cases[] = {
      {"568x320", true, {568, 320}},
      {"1024.5x768", true, {1024.5, 768}},
      {"1x1", true, {1, 1}},
      {"16384x16384", true, {16384, 16384}},
      {"", false, {}},
      {"568", false, {}},
      {"568x", false, {}},
      {"x320", false, {}},
      {"0x320", false, {}},
      {"-568x320", false, {}},
      {"568x320x2", false, {}},
      {"16385x100", false, {}},
      {"nanxinf", false, {}},
      {" 568x320", false, {}},
      {"568 x320", false, {}},
      {"568X320", false, {}},
  };
  for (const Case& c : cases) {
    auto size = Environment::parseSize(c.text);
    EXPECT_EQ(size.has_value(), c.ok) << c.text;
    // The value is compared only when parsing is expected to succeed.
    if (size && c.ok) EXPECT_EQ(*size, c.size) << c.text;
  }
}

TEST(EnvironmentTest, ParsesVersionsAndComparesThemNumerically) {
  for (const char* good : {"7", "7.1", "8.4.1", "10.0"}) EXPECT_TRUE(Environment::parseVersion(good)) << good;
  // A good version is one to three runs of digits separated by single dots, with nothing else.
  for (const char* bad : {"", ".", "7.", ".7", "7..1", "7.1.2.3", "v7", "7.1b", "-7"}) {
    EXPECT_FALSE(Environment::parseVersion(bad)) << bad;
  }
  struct Case {
    const char *a, *b;
    // Components compare as numbers, with missing ones counting as zero: 7 equals 7.0, 7.10 beats
    // 7.9, and 7.0.1 beats 7.0.
    int order;
  } cases[] = {
      {"7.0", "7.0", 0},  {"7", "7.0", 0},    {"7.1", "7.0", 1},   {"6.1.3", "7.0", -1},
      {"7.10", "7.9", 1}, {"10.0", "9.3", 1}, {"7.0.1", "7.0", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Device::compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
    // Swapping the arguments must negate the result.
    EXPECT_EQ(Device::compareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
  }
}

// The simulated device comes from the environment; bad values fall back to the defaults, never to zero.
TEST(EnvironmentTest, ScreenAndDeviceFollowTheEnvironment) {
  // Size 0x0, an unparseable version and an unknown or empty idiom give the defaults 568x320, 7.1
  // and phone. Scales 0 and 5 both give 2.
  struct Case {
    const char *screen, *scale, *version, *idiom;
    Size size;
    double expectedScale;
    const char* expectedVersion;
    Device::Idiom expectedIdiom;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, {568, 320}, 2, "7.1", Device::Idiom::Phone},
      {"1024x768", "1", "5.1", "pad", {1024, 768}, 1, "5.1", Device::Idiom::Pad},
      {"736x414", "3", "8.4.1", "phone", {736, 414}, 3, "8.4.1", Device::Idiom::Phone},
      {"0x0", "0", "seven", "tablet", {568, 320}, 2, "7.1", Device::Idiom::Phone},
      {"568x320", "5", "", "", {568, 320}, 2, "7.1", Device::Idiom::Phone},
  };
  // Writes the real environment directly, so the loop after the table unsets all four variables
  // and reloads.
  auto set = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
  for (const Case& c : cases) {
    set("IOSKIT_SCREEN", c.screen);
    set("IOSKIT_SCALE", c.scale);
    set("IOSKIT_SYSTEM_VERSION", c.version);
    set("IOSKIT_IDIOM", c.idiom);
    // Screen and Device read the environment only on reload, so both reload after the variables
    // change.
    Screen::main().reload();
    Device::current().reload();
    SCOPED_TRACE(c.screen ? c.screen : "(defaults)");
    EXPECT_EQ(Screen::main().bounds().size, c.size);
    EXPECT_EQ(Screen::main().scale(), c.expectedScale);
    EXPECT_EQ(Device::current().systemVersion(), c.expectedVersion);
    EXPECT_EQ(Device::current().userInterfaceIdiom(), c.expectedIdiom);
  }
  for (const char* name : {"IOSKIT_SCREEN", "IOSKIT_SCALE", "IOSKIT_SYSTEM_VERSION", "IOSKIT_IDIOM"})
    unsetenv(name);
  Screen::main().reload();
  Device::current().reload();
  // The defaults of 568x320 points at scale 2 give 1136x640 pixels.
  EXPECT_EQ(Screen::main().pixelWidth(), 1136);
  EXPECT_EQ(Screen::main().pixelHeight(), 640);
  EXPECT_FLOAT_EQ(Device::current().systemVersionFloat(), 7.1f);
}

}  // namespace
}  // namespace ioskit
