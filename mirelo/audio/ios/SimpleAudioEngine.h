#pragma once

#include <AL/al.h>

#include <memory>
#include <string>

namespace mirelo {

class SHAudioManager;
class SHBufferManager;
class SHSoundEngine;
class SHSoundSource;

// The platform side of the sound facade: music through the audio manager, effects through the effect
// engine and its buffer manager.
class SimpleAudioEngine {
 public:
  static SimpleAudioEngine* sharedEngine();
  // Creates the instance directly; a second one is a programming error and ends the process.
  static SimpleAudioEngine* create();
  // Tears the instance and the audio manager down (tests, and the game as it exits).
  static void end();

  ~SimpleAudioEngine();

  void preloadBackgroundMusic(const std::string& filePath);
  void playBackgroundMusic(const std::string& filePath);
  void playBackgroundMusic(const std::string& filePath, bool loop);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  void rewindBackgroundMusic();
  bool isBackgroundMusicPlaying();
  bool willPlayBackgroundMusic();

  ALuint playEffect(const std::string& filePath, bool loop);
  ALuint playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain);
  void stopEffect(ALuint soundId);
  void pauseEffect(ALuint soundId);
  void resumeEffect(ALuint soundId);
  void pauseAllEffects();
  void resumeAllEffects();
  void stopAllEffects();
  void preloadEffect(const std::string& filePath);
  void unloadEffect(const std::string& filePath);
  // A source for direct control of the file's sound; null when it cannot be loaded or no source is free.
  std::unique_ptr<SHSoundSource> soundSourceForFile(const std::string& filePath);

  bool mute() const { return mute_; }
  void setMute(bool mute);
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  float backgroundMusicVolume();
  void setBackgroundMusicVolume(float volume);
  float effectsVolume();
  void setEffectsVolume(float volume);

  SHAudioManager* audioManager() const;
  SHSoundEngine* soundEngine() const;
  SHBufferManager* bufferManager() const;

 private:
  SimpleAudioEngine();
  bool mute_ = false;
  bool enabled_ = true;
};

}  // namespace mirelo
