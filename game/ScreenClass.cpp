/*
 * Classifies the screen by exact pixel widths and an exact width-to-height ratio.
 * sizeForScreenClass uses those tests to pick one of three sizes, scaling the tablet size by the
 * width.
 */
#include "game/ScreenClass.h"

#include "mirelo/scene/Director.h"

namespace pelvarin {

bool isTabletWidth(const mirelo::Size& visible) {
  const float w = visible.width;
  return w == 1024.0f || w == 2048.0f || w == 768.0f || w == 1536.0f;
}

bool isThreeTwoScreen(const mirelo::Size& visible) {
  // The zero check avoids dividing by zero. The comparison is exact, so 960 x 640 passes while
  // 2048 x 1365 (1.5004) does not.
  return visible.height != 0.0f && visible.width / visible.height == 1.5f;
}

bool isLargePhoneWidth(const mirelo::Size& visible) {
  return visible.width == 2208.0f || visible.width == 1242.0f;
}

float sizeForScreenClass(const mirelo::Size& visible, float tablet, float largePhone, float other) {
  // The tablet test comes before the large-phone test. A tablet size of 56 gives 28 at width 1024
  // and 21 at width 768.
  if (isTabletWidth(visible)) return tablet * visible.width / 2048.0f;
  return isLargePhoneWidth(visible) ? largePhone : other;
}

mirelo::Size visibleSize() {
  return mirelo::Director::getInstance()->getVisibleSize();
}

}  // namespace pelvarin
