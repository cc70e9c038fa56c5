#pragma once

#include <cstdint>

// Tags the play screen gives to actions and nodes, so that one can be stopped or found without keeping it.
namespace pelvarin::tags {

constexpr int32_t kSwing = 2;      // the claw's swing
constexpr int32_t kShot = 3;       // the claw's trip out and back
constexpr int32_t kReel = 4;       // a grabbed thing's move up to the pivot
constexpr int32_t kWalk = 5;       // a mouse's walk
constexpr int32_t kPull = 6;       // the miner's pulling animation
constexpr int32_t kRopeShot = 8;   // the rope's trip out and back
constexpr int32_t kHeldItem = 90;  // node tag of the thing on the claw

// Node tag of the pause panel in the play screen's scene.
constexpr int32_t kPausePanel = 123;

}  // namespace pelvarin::tags
