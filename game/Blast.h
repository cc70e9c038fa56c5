#pragma once

#include <functional>

#include "mirelo/foundation/Size.h"
#include "mirelo/foundation/Vec2.h"

namespace mirelo {
class Node;
class Sprite;
}  // namespace mirelo

// Dynamite and TNT: the rules that are numbers, and the blast sprite both explosions show.
namespace pelvarin {

// The explosion frames "MinNo-%d.png" each blast plays once, a frame every 0.06 s.
struct BlastFrames {
  int first, last;
  float seconds() const { return static_cast<float>(last - first + 1) * kFrameSeconds; }
  static constexpr float kFrameSeconds = 0.06f;
};
inline constexpr BlastFrames kDynamiteBlast{2, 4};  // 0.18 s
inline constexpr BlastFrames kTntBlast{0, 11};      // 0.72 s

// A stick of dynamite flies from here to the claw in kStickFlight seconds; after the blast the claw takes
// kClawBackFromBlast seconds to come back.
mirelo::Vec2 stickStart(const mirelo::Size& V);
inline constexpr float kStickFlight = 0.3f;
inline constexpr float kClawBackFromBlast = 0.6f;

// A TNT explosion takes everything nearer than half the screen's height to the crate.
bool isInBlast(const mirelo::Vec2& centre, const mirelo::Vec2& thing, const mirelo::Size& V);

// Adds to `parent` a blast centred at `at` that plays its frames once and then hands itself to `ended`
// (which removes it). Null when the sprite cannot be made; `ended` is then never called.
mirelo::Sprite* makeBlast(mirelo::Node* parent, const BlastFrames& frames, const mirelo::Vec2& at,
                          std::function<void(mirelo::Sprite*)> ended);

}  // namespace pelvarin
