#pragma once

// Shared by the sprite-frame, sheet and animation tests: a fresh sprite-frame cache per test, the log lines
// written meanwhile, and property lists written inline.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/Value.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/SpriteFrameCache.h"
#include "tests/support/RecordingGL.h"

namespace mirelo::test {

inline std::vector<std::string>& loggedLines() {
  static std::vector<std::string> lines;
  return lines;
}

// The content scale factor is the director's; the view normally sets it.
struct DirectorScale : Director {
  static void set(float scale) { Director::getInstance()->*(&DirectorScale::contentScaleFactor_) = scale; }
};

class SpriteSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SpriteFrameCache::destroyInstance();
    loggedLines().clear();
    setLogForwarder([](const char* line) { loggedLines().push_back(line); });
  }
  void TearDown() override {
    setLogForwarder(nullptr);
    SpriteFrameCache::destroyInstance();
    DirectorScale::set(1.0f);
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
  }

  static SpriteFrameCache* cache() { return SpriteFrameCache::getInstance(); }

  // A property list whose root dictionary holds the given XML.
  static ValueMap plist(const std::string& body) {
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
                             body + "</dict></plist>";
    return FileUtils::getInstance()->parsePlistDictionary(text.data(), static_cast<int64_t>(text.size()));
  }

  RecordingGL gl_;
};

}  // namespace mirelo::test
