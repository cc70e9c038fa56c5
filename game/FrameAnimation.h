#pragma once

namespace mirelo {
class Animate;
}

namespace pelvarin {

// One pass over the sprite frames named by a pattern with first..last ("miner-dig-%d.png", 0, 3), each
// shown for `delay` seconds. Frames missing from the sprite-frame cache are left out; null when none is
// there.
mirelo::Animate* frameAnimation(const char* pattern, int first, int last, float delay);

}  // namespace pelvarin
