#include "mirelo/audio/ios/SHUtilities.h"

#include <gtest/gtest.h>

namespace {

using mirelo::SHUtilities;

TEST(SHUtilitiesTest, FullPathLooksUpRelativePathsInTheBundle) {
  std::string askedName, askedDirectory;
  SHUtilities::setBundleLookup([&](const std::string& name, const std::string& directory) -> std::string {
    askedName = name;
    askedDirectory = directory;
    return name == "dig.mp3" ? "/bundle/" + (directory.empty() ? "" : directory + "/") + name : "";
  });
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"/abs/dig.mp3", "/abs/dig.mp3"},
      {"dig.mp3", "/bundle/dig.mp3"},
      {"sfx/a/dig.mp3", "/bundle/sfx/a/dig.mp3"},
      {"gone.mp3", "gone.mp3"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SHUtilities::fullPathFromRelativePath(c.in), c.out) << c.in;
  SHUtilities::fullPathFromRelativePath("sfx/a/dig.mp3");
  EXPECT_EQ(askedName, "dig.mp3");
  EXPECT_EQ(askedDirectory, "sfx/a");
  SHUtilities::setBundleLookup(nullptr);
  EXPECT_EQ(SHUtilities::fullPathFromRelativePath("dig.mp3"), "dig.mp3");
}

}  // namespace
