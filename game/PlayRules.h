#pragma once

#include <functional>

#include "mirelo/foundation/Rect.h"
#include "mirelo/foundation/Size.h"
#include "mirelo/foundation/Vec2.h"

// The play screen's rules that are numbers: layout on each screen class, the claw's geometry and timing,
// the money count-up and the lucky bag. V is the visible size in pixels; positions are in the layer's
// coordinates (origin bottom left, y up). The screens call these, and the tests read them as tables.
namespace pelvarin {

// ---- layout ----

// The top bar: label font size and where each label's centre and the pause button's corner go.
struct HudLayout {
  float fontSize;
  mirelo::Vec2 money;
  mirelo::Vec2 goal;
  mirelo::Vec2 level;
  mirelo::Vec2 time;
  mirelo::Vec2 pause;
};
HudLayout hudLayout(const mirelo::Size& V);

// The "+value" popup's font size, and the three points of its flight to the money label.
float scoreFontSize(const mirelo::Size& V);
mirelo::Vec2 popupStart(const mirelo::Size& V);
mirelo::Vec2 popupWaypoint(const mirelo::Size& V);
mirelo::Vec2 popupEnd(const mirelo::Size& V);

// Dynamite: the resting place of icon i of the top bar, where a won icon flies in from, the tap area.
mirelo::Vec2 dynamiteIconPosition(int index, const mirelo::Size& V);
mirelo::Vec2 dynamiteIconEntry(const mirelo::Size& V);
mirelo::Rect dynamiteArea(const mirelo::Size& V);
// Taps below the ledge shoot the claw.
mirelo::Rect fieldArea(const mirelo::Size& V);

mirelo::Vec2 minerPosition(const mirelo::Size& V);
mirelo::Vec2 strengthSignPosition(const mirelo::Size& V);
// The number in "bg%d.jpg" and "bg%d-top.jpg" for a level.
int backgroundNumber(int level);

// A level file's grid (672 x 448, y down) onto the field below the ledge; not clamped.
mirelo::Vec2 gridToScreen(int x, int y, const mirelo::Size& V);

// ---- the claw ----

// O: where the claw hangs and the rope starts.
mirelo::Vec2 clawPivot(const mirelo::Size& V);
mirelo::Size clawContentSize(const mirelo::Size& V);
// How far the open hooks sit from the claw's centre line.
float hookOffset(const mirelo::Size& V);
// How far a shot reaches, and how long each way takes.
float clawReach(const mirelo::Size& V);
float clawShotDuration(const mirelo::Size& V);
// Where a shot from P at a rotation of angle degrees (clockwise) ends.
mirelo::Vec2 clawShotTarget(const mirelo::Vec2& from, float angle, float reach);
// The swing's first direction from a draw of the random generator: +1 or -1.
int swingDirection(int draw);
// A thing is in reach when the claw's top centre is nearer its centre than the mean half-extent of the two.
bool isInReach(const mirelo::Vec2& clawPosition, const mirelo::Size& clawSize,
               const mirelo::Vec2& itemPosition, const mirelo::Size& itemSize);
// Seconds to reel from P back to O at a pull speed in pixels per second.
float reelDuration(const mirelo::Vec2& from, const mirelo::Vec2& pivot, float pullSpeed);
// Where a grabbed thing hangs below the claw's top centre.
mirelo::Vec2 hangingOffset(float itemHeight, float clawHeight, float angle, bool tablet);
// The effect that greets a grab, by the thing's value. The value is asked for again at each threshold: a
// lucky bag under the clover is worth a new draw at every look, so its sound may differ from what it pays.
const char* valueSound(const std::function<float()>& value);

// ---- mice ----

float mouseScale(const mirelo::Size& V);
// Walking speed in pixels per second from a draw of the random generator.
float mouseWalkSpeed(int draw, float height);

// ---- pay-out ----

// The money label's next value on its way from `shown` to `money` after a gain: tenths of the gain,
// with the remainder in an eleventh step; below 10 it climbs by one. Returns `shown` when it is there.
int countUpStep(int gain, int shown, int money);

enum class LuckyBagOutcome { Dynamite, Strength, Money };
// What a lucky bag gives for a draw k of rand() mod 8.
LuckyBagOutcome luckyBagOutcome(int k);

}  // namespace pelvarin
