#pragma once

#include <functional>

#include "mirelo/foundation/Vec2.h"

namespace mirelo::ui {
class Button;
}

// The sound switch, the one setting the game keeps between launches: the integer "soundSettingKey" of the
// user settings, 2 for off and anything else (1, or 0 when never written) for on. Off is music and effects
// at volume 0, on is both at 1. The home screen's options panel and the pause panel share this switch.
namespace pelvarin {

inline constexpr const char* kSoundSettingKey = "soundSettingKey";
inline constexpr int kSoundOn = 1;
inline constexpr int kSoundOff = 2;

bool isSoundOn();
// Sets both volumes from the stored setting.
void applySoundSetting();

// The switch's normal and pressed images for a state.
struct SoundButtonImages {
  const char* normal;
  const char* pressed;
};
SoundButtonImages soundButtonImages(bool on);

// The switch as a menu button (see makeButton) showing the stored state, or null when it cannot be made.
mirelo::ui::Button* makeSoundButton(const mirelo::Vec2& position, float scale, std::function<void()> onClick);
// Flips the stored setting, writes it out at once, and applies it: volumes and, when given, the button's
// images.
void toggleSound(mirelo::ui::Button* button);

}  // namespace pelvarin
