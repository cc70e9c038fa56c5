#pragma once

namespace Sonderhal {

// The game's sound: one background music track and any number of short effects, each effect known by
// the id playEffect returns. File names are resource names, resolved through the file utilities.
class SimpleAudioEngine {
 public:
  // Returned by playEffect instead of an id: the file could not be loaded or the engine refused, and
  // no source was free or playback failed.
  static constexpr unsigned kEffectRefused = 0xFEEDBAB;
  static constexpr unsigned kEffectNoSource = 0xFEEDFAC;

  static SimpleAudioEngine* getInstance();

  virtual void preloadBackgroundMusic(const char* filePath);
  virtual void playBackgroundMusic(const char* filePath, bool loop = false);
  // The flag is accepted for compatibility; the music is stopped the same way either way.
  virtual void stopBackgroundMusic(bool releaseData = false);
  virtual void pauseBackgroundMusic();
  virtual void resumeBackgroundMusic();
  virtual void rewindBackgroundMusic();
  virtual bool willPlayBackgroundMusic();
  virtual bool isBackgroundMusicPlaying();
  virtual float getBackgroundMusicVolume();
  virtual void setBackgroundMusicVolume(float volume);
  virtual float getEffectsVolume();
  virtual void setEffectsVolume(float volume);
  virtual unsigned playEffect(const char* filePath, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                              float gain = 1.0f);
  virtual void pauseEffect(unsigned soundId);
  virtual void pauseAllEffects();
  virtual void resumeEffect(unsigned soundId);
  virtual void resumeAllEffects();
  virtual void stopEffect(unsigned soundId);
  virtual void stopAllEffects();
  virtual void preloadEffect(const char* filePath);
  virtual void unloadEffect(const char* filePath);
  virtual ~SimpleAudioEngine();

 protected:
  SimpleAudioEngine() = default;
};

}  // namespace Sonderhal
