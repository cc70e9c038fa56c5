/*
 * Turns a printf-style pattern and an index range into a single-loop Animate by looking up each
 * formatted name in the shared sprite-frame cache.
 */
#include "game/FrameAnimation.h"

#include <cstdio>

#include "mirelo/scene/Animate.h"
#include "mirelo/scene/Animation.h"
#include "mirelo/scene/SpriteFrameCache.h"

namespace pelvarin {

mirelo::Animate* frameAnimation(const char* pattern, int first, int last, float delay) {
  mirelo::Vector<mirelo::SpriteFrame*> frames;
  for (int i = first; i <= last; ++i) {
    char name[96];
    // A name longer than 95 characters is cut short by snprintf, and the cut name is looked up as
    // it is.
    std::snprintf(name, sizeof name, pattern, i);
    if (mirelo::SpriteFrame* frame = mirelo::SpriteFrameCache::getInstance()->getFrame(name))
      frames.pushBack(frame);
  }
  if (frames.empty()) return nullptr;
  mirelo::Animation* animation = mirelo::Animation::createFromFrames(frames, delay, 1);
  return animation ? mirelo::Animate::create(animation) : nullptr;
}

}  // namespace pelvarin
