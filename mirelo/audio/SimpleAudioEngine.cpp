/*
 * Sonderhal's sound interface forwards every call to mirelo's shared platform engine. Each file
 * name passes through the file utilities' resolvePath before it reaches that engine. Volumes are
 * clamped to 0..1 on the way in. Pitch, pan, gain, loop flags and effect ids pass through
 * unchanged. The engine itself holds all playback state; this class keeps none.
 */
#include "mirelo/audio/SimpleAudioEngine.h"

#include <cmath>
#include <new>

#include "mirelo/audio/ios/SimpleAudioEngine.h"
#include "mirelo/platform/FileUtils.h"

namespace Sonderhal {

namespace {

// The platform engine is fetched on every call rather than cached here.
mirelo::SimpleAudioEngine* platform() {
  return mirelo::SimpleAudioEngine::sharedEngine();
}

// Volumes live in 0..1; anything above, and anything that is not a number, counts as full.
// Resource names resolve in the bundle; a name that resolves to nothing becomes the empty path, which the
// sound engine treats as "not found".
std::string resolve(const char* name) {
  // A null name becomes the empty path without consulting the file utilities.
  return name ? mirelo::FileUtils::getInstance()->resolvePath(name) : std::string();
}

// Examples: NaN and 1.5 become 1, -0.2 becomes 0, and 0.4 stays.
float clampVolume(float volume) {
  if (std::isnan(volume) || volume > 1.0f) return 1.0f;
  if (volume < 0.0f) return 0.0f;
  return volume;
}

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
  // Created on the first call; the function-local static is initialized once, even with concurrent
  // first calls. With nothrow, a failed allocation makes every call return null.
  static SimpleAudioEngine* instance = new (std::nothrow) SimpleAudioEngine;
  return instance;
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath) {
  platform()->preloadBackgroundMusic(resolve(filePath));
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop) {
  platform()->playBackgroundMusic(resolve(filePath), loop);
}

// The release flag is dropped; the platform call takes no argument.
void SimpleAudioEngine::stopBackgroundMusic(bool) {
  platform()->stopBackgroundMusic();
}
void SimpleAudioEngine::pauseBackgroundMusic() {
  platform()->pauseBackgroundMusic();
}
void SimpleAudioEngine::resumeBackgroundMusic() {
  platform()->resumeBackgroundMusic();
}
void SimpleAudioEngine::rewindBackgroundMusic() {
  platform()->rewindBackgroundMusic();
}
bool SimpleAudioEngine::willPlayBackgroundMusic() {
  return platform()->willPlayBackgroundMusic();
}
bool SimpleAudioEngine::isBackgroundMusicPlaying() {
  return platform()->isBackgroundMusicPlaying();
}
// The volume getters report what the platform engine holds; nothing is clamped on the way out.
float SimpleAudioEngine::getBackgroundMusicVolume() {
  return platform()->backgroundMusicVolume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
  platform()->setBackgroundMusicVolume(clampVolume(volume));
}

float SimpleAudioEngine::getEffectsVolume() {
  return platform()->effectsVolume();
}
void SimpleAudioEngine::setEffectsVolume(float volume) {
  platform()->setEffectsVolume(clampVolume(volume));
}

// Only the name is resolved; the id or refusal value comes straight from the platform engine.
unsigned SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan, float gain) {
  return platform()->playEffect(resolve(filePath), loop, pitch, pan, gain);
}

void SimpleAudioEngine::pauseEffect(unsigned soundId) {
  platform()->pauseEffect(soundId);
}
void SimpleAudioEngine::pauseAllEffects() {
  platform()->pauseAllEffects();
}
void SimpleAudioEngine::resumeEffect(unsigned soundId) {
  platform()->resumeEffect(soundId);
}
void SimpleAudioEngine::resumeAllEffects() {
  platform()->resumeAllEffects();
}
void SimpleAudioEngine::stopEffect(unsigned soundId) {
  platform()->stopEffect(soundId);
}
void SimpleAudioEngine::stopAllEffects() {
  platform()->stopAllEffects();
}
void SimpleAudioEngine::preloadEffect(const char* filePath) {
  platform()->preloadEffect(resolve(filePath));
}
void SimpleAudioEngine::unloadEffect(const char* filePath) {
  // Resolved the same way as preloadEffect and playEffect, so a given name reaches the engine as
  // the same path.
  platform()->unloadEffect(resolve(filePath));
}

}  // namespace Sonderhal
