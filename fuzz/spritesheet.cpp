// Sprite sheets are property lists that come with the application's files: whatever the bytes, loading
// their frames must add frames or skip entries, never crash, and every frame that was added must have
// finite measures.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/scene/SpriteFrame.h"
#include "mirelo/scene/SpriteFrameCache.h"

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    setLogForwarder([](const char*) {});
    return true;
  }();
  (void)quiet;

  const ValueMap sheet = FileUtils::getInstance()->parsePlistDictionary(reinterpret_cast<const char*>(data),
                                                                        static_cast<int64_t>(size));
  SpriteFrameCache* cache = SpriteFrameCache::getInstance();
  cache->addFramesFromDictionary(sheet, nullptr);

  auto frames = sheet.find("frames");
  if (frames != sheet.end()) {
    for (const auto& [name, entry] : frames->second.asValueMap()) {
      (void)entry;
      const SpriteFrame* frame = cache->getFrame(name);
      if (!frame) continue;
      const Rect& r = frame->getRectInPixels();
      const Size& s = frame->getOriginalSizeInPixels();
      const Vec2& o = frame->getOffsetInPixels();
      if (!std::isfinite(r.origin.x) || !std::isfinite(r.origin.y) || !std::isfinite(r.size.width) ||
          !std::isfinite(r.size.height) || !std::isfinite(s.width) || !std::isfinite(s.height) ||
          !std::isfinite(o.x) || !std::isfinite(o.y)) {
        abort();
      }
    }
  }
  SpriteFrameCache::destroyInstance();
  AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
  return 0;
}
