/*
 * Creates one shared cache on the first getInstance and releases it on destroyInstance; lookups
 * return the stored animation or null.
 */
#include "mirelo/scene/AnimationCache.h"

#include <new>

#include "mirelo/scene/Animation.h"

namespace mirelo {
namespace {
AnimationCache* sharedCache = nullptr;
}  // namespace

AnimationCache* AnimationCache::getInstance() {
  // On allocation failure this stays null and the next call tries again.
  if (!sharedCache) sharedCache = new (std::nothrow) AnimationCache();
  return sharedCache;
}

void AnimationCache::destroyInstance() {
  if (!sharedCache) return;
  AnimationCache* cache = sharedCache;
  // Cleared before release, so a later getInstance builds a new cache instead of returning the
  // released one.
  sharedCache = nullptr;
  cache->release();
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
  auto it = animations_.find(name);
  return it == animations_.end() ? nullptr : it->second;
}

}  // namespace mirelo
