/*
 * Keeps the one stored sound switch and the audio volumes in step. The volumes are set from the
 * stored integer at start, and each toggle flips that integer, writes it out and applies it. The
 * switch button's images are chosen from the same state.
 */
#include "game/SoundSetting.h"

#include <utility>

#include "game/Screens.h"
#include "mirelo/audio/SimpleAudioEngine.h"
#include "mirelo/platform/UserSettings.h"
#include "mirelo/ui/Button.h"

namespace pelvarin {

namespace {

void setVolumes(bool on) {
  Sonderhal::SimpleAudioEngine* audio = Sonderhal::SimpleAudioEngine::getInstance();
  const float volume = on ? 1.0f : 0.0f;
  audio->setBackgroundMusicVolume(volume);
  audio->setEffectsVolume(volume);
}

}  // namespace

bool isSoundOn() {
  // A stored 0 (never written) or 1 counts as on; only kSoundOff is off.
  return mirelo::UserSettings::getInstance()->getIntegerForKey(kSoundSettingKey) != kSoundOff;
}

void applySoundSetting() {
  setVolumes(isSoundOn());
}

SoundButtonImages soundButtonImages(bool on) {
  if (on) return {"sound-checked.png", "sound-checked-selected.png"};
  return {"sound-uncheck.png", "sound-uncheck-selected.png"};
}

mirelo::ui::Button* makeSoundButton(const mirelo::Vec2& position, float scale,
                                    std::function<void()> onClick) {
  const SoundButtonImages images = soundButtonImages(isSoundOn());
  return makeButton(images.normal, images.pressed, position, scale, std::move(onClick));
}

void toggleSound(mirelo::ui::Button* button) {
  // The new state comes from the stored value, not from the button, so it stays right even when
  // the button is null.
  const bool on = !isSoundOn();
  const SoundButtonImages images = soundButtonImages(on);
  if (button)
    button->loadTextures(images.normal, images.pressed, "", mirelo::ui::Widget::TextureSource::FILE_PATH);
  setVolumes(on);
  mirelo::UserSettings* settings = mirelo::UserSettings::getInstance();
  // Flushed at once, so the choice survives a launch that ends before any later save.
  settings->setIntegerForKey(kSoundSettingKey, on ? kSoundOn : kSoundOff);
  settings->flush();
}

}  // namespace pelvarin
