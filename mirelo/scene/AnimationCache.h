#pragma once

#include <string>

#include "mirelo/foundation/Map.h"
#include "mirelo/foundation/Ref.h"
#include "mirelo/scene/Animation.h"

namespace mirelo {


// Animations by name. One instance per process.
class AnimationCache : public Ref {
 public:
  static AnimationCache* getInstance();
  static void destroyInstance();

  // The animation stored under the name, or null.
  Animation* getAnimation(const std::string& name) const;

  AnimationCache(const AnimationCache&) = delete;
  AnimationCache& operator=(const AnimationCache&) = delete;

 protected:
  AnimationCache() = default;
  ~AnimationCache() override = default;

  Map<std::string, Animation*> animations_;
};

}  // namespace mirelo
