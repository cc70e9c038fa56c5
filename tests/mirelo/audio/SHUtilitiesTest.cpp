/*
 * Checks how fullPathFromRelativePath resolves names against the bundle folder set in
 * IOSKIT_BUNDLE. Absolute paths come back unchanged, and relative names found in the bundle,
 * nested ones included, become full bundle paths. Missing, parent-escaping and empty names come
 * back exactly as given.
 */
#include "mirelo/audio/ios/SHUtilities.h"

#include <gtest/gtest.h>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using mirelo::SHUtilities;

TEST(SHUtilitiesTest, FullPathLooksUpRelativePathsInTheBundle) {
  support::TempFolder bundle;
  bundle.write("dig.mp3", "x");
  bundle.write("sfx/a/dig.mp3", "x");
  support::ScopedEnv env("IOSKIT_BUNDLE", bundle.path());
  struct Case {
    std::string in, out;
  } cases[] = {
      {"/abs/dig.mp3", "/abs/dig.mp3"},
      {"dig.mp3", bundle.file("dig.mp3")},
      {"sfx/a/dig.mp3", bundle.file("sfx/a/dig.mp3")},
      {"gone.mp3", "gone.mp3"},
      {"../dig.mp3", "../dig.mp3"},  // never looked up outside the bundle
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SHUtilities::fullPathFromRelativePath(c.in), c.out) << c.in;
}

}  // namespace
