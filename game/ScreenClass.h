#pragma once

#include "mirelo/foundation/Size.h"

namespace pelvarin {

// The screen classes the game's layout distinguishes, decided from the visible size in pixels alone.
// A tablet is 1024, 2048, 768 or 1536 pixels wide; a 3:2 screen has a width exactly 1.5 times its
// height; a large phone is 2208 or 1242 pixels wide.
bool isTabletWidth(const mirelo::Size& visible);
bool isThreeTwoScreen(const mirelo::Size& visible);
bool isLargePhoneWidth(const mirelo::Size& visible);

// A size in pixels that depends on the screen class: the tablet's, the large phone's or every other screen's.
// The tablet's is given for a screen 2048 pixels wide; a narrower tablet (1024 x 768) takes it in proportion
// to its width, so that its texts fit the art as they do on 2048 x 1536.
// That scaling changes the game's own sizes, which name one size for every tablet and overflow 1024 x 768.
float sizeForScreenClass(const mirelo::Size& visible, float tablet, float largePhone, float other);

// The director's visible size: the screen in pixels, which every layout rule of the game is given.
mirelo::Size visibleSize();

}  // namespace pelvarin
