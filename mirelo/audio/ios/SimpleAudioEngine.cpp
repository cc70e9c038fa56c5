/*
 * Wraps the platform audio in one process-wide facade. Music calls go straight to the audio
 * manager, while effect calls first turn a file into a buffer through the buffer manager and then
 * play that buffer on the sound engine. The instance and its three collaborators live in
 * file-level globals, which the constructor fills and end clears, so members read those globals
 * rather than fields of their own; only the mute and enabled flags are per instance. sharedEngine
 * creates the instance lazily under a recursive mutex, and create aborts if an instance still
 * exists because end was not called.
 */
#include "mirelo/audio/ios/SimpleAudioEngine.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "mirelo/audio/ios/SHAudioManager.h"
#include "mirelo/audio/ios/SHBufferManager.h"
#include "mirelo/audio/ios/SHSoundEngine.h"
#include "mirelo/audio/ios/SHSoundSource.h"

namespace mirelo {

namespace {

// Recursive because sharedEngine holds this lock while calling create, which locks it again; a
// plain mutex would deadlock on the first call.
std::recursive_mutex gEngineMutex;
SimpleAudioEngine* gEngine = nullptr;
SHAudioManager* gAudioManager = nullptr;
SHSoundEngine* gSoundEngine = nullptr;
SHBufferManager* gBufferManager = nullptr;

}  // namespace

// The first call builds the instance, and later calls return that same pointer until end resets
// it.
SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
  std::lock_guard<std::recursive_mutex> lock(gEngineMutex);
  if (!gEngine) create();
  return gEngine;
}

SimpleAudioEngine* SimpleAudioEngine::create() {
  std::lock_guard<std::recursive_mutex> lock(gEngineMutex);
  if (gEngine) {
    std::fprintf(stderr, "Attempted to allocate a second instance of a singleton.\n");
    std::abort();
  }
  gEngine = new SimpleAudioEngine;
  return gEngine;
}

// The order matters: the sound engine is taken from the audio manager, and the buffer manager is
// built on that sound engine, so effect buffers belong to the engine that plays them.
SimpleAudioEngine::SimpleAudioEngine() {
  gAudioManager = SHAudioManager::sharedManager();
  gSoundEngine = gAudioManager->soundEngine();
  gBufferManager = new SHBufferManager(gSoundEngine);
}

// Only clears the globals; the buffer manager is deleted by end, before end deletes the instance.
SimpleAudioEngine::~SimpleAudioEngine() {
  gAudioManager = nullptr;
  gSoundEngine = nullptr;
  gBufferManager = nullptr;
}

// The audio manager is ended and the buffer manager deleted before the instance itself. Deleting
// the instance runs the destructor, which clears the remaining globals. Once gEngine is null
// again, the next sharedEngine call runs create and the constructor afresh.
void SimpleAudioEngine::end() {
  std::lock_guard<std::recursive_mutex> lock(gEngineMutex);
  gAudioManager = nullptr;
  SHAudioManager::end();
  delete gBufferManager;
  delete gEngine;
  gEngine = nullptr;
}

SHAudioManager* SimpleAudioEngine::audioManager() const {
  return gAudioManager;
}
SHSoundEngine* SimpleAudioEngine::soundEngine() const {
  return gSoundEngine;
}
SHBufferManager* SimpleAudioEngine::bufferManager() const {
  return gBufferManager;
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath) {
  gAudioManager->preloadBackgroundMusic(filePath);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath) {
  // Loops by default.
  playBackgroundMusic(filePath, true);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop) {
  gAudioManager->playBackgroundMusic(filePath, loop);
}

void SimpleAudioEngine::stopBackgroundMusic() {
  gAudioManager->stopBackgroundMusic();
}
void SimpleAudioEngine::pauseBackgroundMusic() {
  gAudioManager->pauseBackgroundMusic();
}
void SimpleAudioEngine::resumeBackgroundMusic() {
  gAudioManager->resumeBackgroundMusic();
}
void SimpleAudioEngine::rewindBackgroundMusic() {
  gAudioManager->rewindBackgroundMusic();
}
bool SimpleAudioEngine::isBackgroundMusicPlaying() {
  return gAudioManager->isBackgroundMusicPlaying();
}
bool SimpleAudioEngine::willPlayBackgroundMusic() {
  return gAudioManager->willPlayBackgroundMusic();
}

ALuint SimpleAudioEngine::playEffect(const std::string& filePath, bool loop) {
  // Passes neutral settings: pitch 1, pan 0, gain 1.
  return playEffect(filePath, loop, 1.0f, 0.0f, 1.0f);
}

ALuint SimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan,
                                     float gain) {
  // preloadEffect makes this same bufferForFile call ahead of time. A result of -1 means the file
  // got no buffer, and the caller receives kRefused instead of a sound id.
  int buffer = gBufferManager->bufferForFile(filePath, true);
  if (buffer == -1) return SHSoundEngine::kRefused;
  return gSoundEngine->playSound(buffer, 0, pitch, pan, gain, loop);
}

void SimpleAudioEngine::stopEffect(ALuint soundId) {
  gSoundEngine->stopSound(soundId);
}
void SimpleAudioEngine::pauseEffect(ALuint soundId) {
  gSoundEngine->pauseSound(soundId);
}
void SimpleAudioEngine::resumeEffect(ALuint soundId) {
  gSoundEngine->resumeSound(soundId);
}
void SimpleAudioEngine::pauseAllEffects() {
  gSoundEngine->pauseAllSounds();
}
void SimpleAudioEngine::resumeAllEffects() {
  gSoundEngine->resumeAllSounds();
}
void SimpleAudioEngine::stopAllEffects() {
  gSoundEngine->stopAllSounds();
}
void SimpleAudioEngine::preloadEffect(const std::string& filePath) {
  gBufferManager->bufferForFile(filePath, true);
}
void SimpleAudioEngine::unloadEffect(const std::string& filePath) {
  gBufferManager->releaseBufferForFile(filePath);
}

std::unique_ptr<SHSoundSource> SimpleAudioEngine::soundSourceForFile(const std::string& filePath) {
  int buffer = gBufferManager->bufferForFile(filePath, true);
  // Uses the same -1 check as playEffect, so a file with no buffer yields a null source.
  if (buffer == -1) return nullptr;
  return gSoundEngine->soundSourceForSound(buffer, 0);
}

void SimpleAudioEngine::setMute(bool mute) {
  // An unchanged value returns early, so the audio manager only hears of real changes.
  if (mute == mute_) return;
  mute_ = mute;
  gAudioManager->setMute(mute);
}

void SimpleAudioEngine::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  gAudioManager->setEnabled(enabled);
}

float SimpleAudioEngine::backgroundMusicVolume() {
  return gAudioManager->backgroundMusic()->volume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
  gAudioManager->backgroundMusic()->setVolume(volume);
}

float SimpleAudioEngine::effectsVolume() {
  // The effects volume is the sound engine's master gain. It is kept apart from the music volume,
  // which is stored on the audio manager's background music object.
  return gSoundEngine->masterGain();
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
  gSoundEngine->setMasterGain(volume);
}

}  // namespace mirelo
