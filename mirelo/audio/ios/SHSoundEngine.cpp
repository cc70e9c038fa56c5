/*
 * Runs the effects engine on its own OpenAL context. Construction opens the device and context,
 * creates buffers and up to kMaxSources sources, and puts every usable source in one group.
 * Buffers are addressed by integer id into a growable slot table, and each slot's state (unloaded,
 * ready, failed) decides whether it may play; loading and unloading swap the OpenAL buffer behind
 * an id. Playing picks a source from a group in round-robin order, skipping sources locked by
 * SHSoundSource wrappers, then attaches the buffer and records it on the source slot so unloading
 * can detach it. A recursive mutex guards the buffer table and those records against the
 * background loader thread.
 */
#include "mirelo/audio/ios/SHSoundEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "ioskit/Log.h"
#include "ioskit/audio/AudioDevice.h"
#include "ioskit/foundation/NotificationCenter.h"
#include "mirelo/audio/ios/SHAudioLoading.h"
#include "mirelo/audio/ios/SHNotifications.h"
#include "mirelo/audio/ios/SHSoundSource.h"
#include "mirelo/audio/ios/SHUtilities.h"

namespace mirelo {

namespace {

// Shared by every engine. The constructor applies a 44100 Hz default only when no rate was ever
// set, so a rate set before the first engine survives.
float gMixerSampleRate = 0.0f;
bool gMixerSampleRateConfigured = false;

}  // namespace

void SHSoundEngine::setMixerSampleRate(float rate) {
  gMixerSampleRate = rate;
  gMixerSampleRateConfigured = true;
}

float SHSoundEngine::mixerSampleRate() {
  return gMixerSampleRate;
}

SHSoundEngine::SHSoundEngine() {
  asynchLoadProgress_ = 0.0f;
  buffers_.resize(kInitialBuffers);
  if (!gMixerSampleRateConfigured) setMixerSampleRate(44100.0f);

  // Without a device (said once, by the device layer) effects are off.
  device_ = ioskit::AudioDevice::acquire();
  // With no device the engine stays not functioning, and the play, load and gain calls check
  // functioning_ and refuse.
  if (!device_) return;
  context_ = ioskit::AudioDevice::createContext(device_);
  if (!context_) {
    // Without a context nothing can play; say so instead of pretending to work.
    ioskit::log("audio: no OpenAL context; sound effects are off");
    ioskit::AudioDevice::release(device_);
    device_ = nullptr;
    return;
  }
  // Made current before anything else, since each al* call below acts on the current context.
  alcMakeContextCurrent(context_);
  generateBuffers(0, buffers_.size());
  generateSources();
  // Clears any leftover error so later readError calls see only their own operation.
  alGetError();

  // Starts with one group holding every usable source, so group 0 exists before the caller defines
  // groups.
  int all = sourceTotal_;
  defineSourceGroups(&all, 1);
  functioning_ = true;
  // The listener's starting gain becomes the gain restored after an unmute.
  alGetListenerf(AL_GAIN, &preMuteGain_);
  mute_ = false;
  enabled_ = true;

  // Whether a gain written can be read back unchanged.
  if (sourceTotal_ > 0) {
    ALuint s = sources_[0].name;
    // Writing 0 first makes a read of 0.7 come from this write rather than from the default value.
    alSourcef(s, AL_GAIN, 0.0f);
    alSourcef(s, AL_GAIN, 0.7f);
    float read = 0.0f;
    alGetSourcef(s, AL_GAIN, &read);
    getGainWorks_ = read == 0.7f;
  }
  alGetError();
}

SHSoundEngine::~SHSoundEngine() {
  // The loader thread must finish first, because it uses the buffers and OpenAL state that are
  // torn down below.
  waitForAsynchronousLoads();
  if (context_) {
    stopAllSounds();
    groups_.clear();
    // Deletion acts on the current context, and another context may have been made current since
    // construction.
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    for (SourceSlot& s : sources_) {
      if (!s.usable) continue;
      // Buffers are detached before deletion, because OpenAL refuses to delete a buffer that a
      // source still holds.
      alSourcei(s.name, AL_BUFFER, 0);
      alDeleteSources(1, &s.name);
    }
    for (BufferSlot& b : buffers_)
      if (b.name) alDeleteBuffers(1, &b.name);
    alGetError();
    // A context that is current cannot be destroyed, so it is released first.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
  }
  ioskit::AudioDevice::release(device_);
}

// alGetError also clears the flag, so each error is reported once. Only real errors overwrite
// lastErrorCode_, which leaves the last failure visible after later successes.
ALenum SHSoundEngine::readError() {
  ALenum e = alGetError();
  if (e != AL_NO_ERROR) lastErrorCode_ = e;
  return e;
}

// Fills slots [from, to). A slot whose name could not be generated is marked failed, which keeps
// it from validating until a later load gives it a new name.
void SHSoundEngine::generateBuffers(size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    alGenBuffers(1, &buffers_[i].name);
    buffers_[i].state = readError() != AL_NO_ERROR ? kBufferFailed : kBufferUnloaded;
  }
}

void SHSoundEngine::generateSources() {
  // Stops at the first failure, so the usable slots are always indices 0 to sourceTotal_-1;
  // defineSourceGroups depends on this when it hands out consecutive indices.
  sourceTotal_ = 0;
  for (int i = 0; i < kMaxSources; ++i) {
    alGenSources(1, &sources_[i].name);
    if (readError() != AL_NO_ERROR) {
      sources_[i].usable = false;
      break;
    }
    // Each new source is also checked by clearing its buffer. A failure here leaves the slot
    // unusable and not counted.
    alSourcei(sources_[i].name, AL_BUFFER, 0);
    if (readError() != AL_NO_ERROR) break;
    sources_[i].usable = true;
    ++sourceTotal_;
  }
}

void SHSoundEngine::defineSourceGroups(const std::vector<int>& counts) {
  defineSourceGroups(counts.data(), static_cast<int>(counts.size()));
}

void SHSoundEngine::defineSourceGroups(const int* counts, int total) {
  // Sounds are stopped first because sources may move to another group, and the statuses are
  // rebuilt with every lock bit clear.
  if (!groups_.empty()) stopAllSounds();
  groups_.clear();
  if (!counts || total <= 0) return;
  int next = 0;
  groups_.resize(static_cast<size_t>(total));
  for (int g = 0; g < total; ++g) {
    // With 32 sources and counts {4, 30, 5}, group 0 gets indices 0-3, group 1 is clamped to the
    // 28 left (4-31), and group 2 gets none, so playing on group 2 yields no source.
    int count = std::clamp(counts[g], 0, sourceTotal_ - next);
    // Each status packs the source index above a lock bit that starts clear. For example, source 5
    // is stored as 10, or as 11 while locked.
    for (int i = 0; i < count; ++i) groups_[g].statuses.push_back((next + i) << 1);
    next += count;
  }
}

bool SHSoundEngine::validGroup(int sourceGroupId) const {
  return sourceGroupId >= 0 && sourceGroupId < static_cast<int>(groups_.size());
}

int SHSoundEngine::sourceIndexForGroup(int sourceGroupId) {
  if (!validGroup(sourceGroupId)) return -1;
  SourceGroup& group = groups_[sourceGroupId];
  int count = static_cast<int>(group.statuses.size());
  if (count == 0) return -1;
  // Round robin: the search starts where the last pick left off and wraps around once. With 3
  // statuses and startIndex 1, positions 1, 2 and 0 are tried, and taking position 2 sets
  // startIndex to 0.
  int start = group.startIndex % count;
  int pos = start;
  do {
    int status = group.statuses[pos];
    // Locked sources belong to an SHSoundSource wrapper and are never taken here.
    if ((status & 1) == 0) {
      int index = status >> 1;
      bool take = true;
      // A non-interruptible group skips playing sources. In other groups a playing source can be
      // taken, and playSound then stops it.
      if (group.nonInterruptible) {
        ALint state = 0;
        alGetSourcei(sources_[index].name, AL_SOURCE_STATE, &state);
        take = state != AL_PLAYING;
      }
      if (take) {
        group.startIndex = pos + 1 >= count ? 0 : pos + 1;
        group.currentIndex = pos;
        return index;
      }
    }
    pos = pos + 1 >= count ? 0 : pos + 1;
  } while (pos != start);
  return -1;
}

ALuint SHSoundEngine::playSound(int bufferId, int sourceGroupId, float pitch, float pan, float gain,
                                bool loop) {
  // The buffer cannot be replaced by the background loader between the check and the attachment, and
  // the loader reads which buffer each source holds when it unloads one.
  std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
  if (!enabled_ || !functioning_ || !validateBufferId(bufferId)) return kRefused;
  // A group id outside the table is not refused here: sourceIndexForGroup returns -1 and the
  // result is kNoSource.
  if (validGroup(sourceGroupId) && groups_[sourceGroupId].blocked) return kRefused;
  int index = sourceIndexForGroup(sourceGroupId);
  if (index < 0) return kNoSource;
  SourceSlot& slot = sources_[index];
  ALuint source = slot.name;
  ALuint buffer = bufferName(bufferId);

  alGetError();
  // A paused source refuses a new buffer just as a playing one does, so both are stopped first.
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(source);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcef(source, AL_PITCH, pitch);
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcef(source, AL_GAIN, gain);
  // Pan is the x coordinate of the source position; y and z stay 0.
  alSource3f(source, AL_POSITION, pan, 0.0f, 0.0f);
  // Errors from the property setters are discarded, so only a failed start counts as failure.
  alGetError();
  alSourcePlay(source);
  if (readError() == AL_NO_ERROR) {
    // unloadBuffer finds the sources it must detach through this record.
    slot.attachedBuffer = buffer;
    return source;
  }
  // A failure with no current context is reported by a notification instead of going unnoticed.
  if (!alcGetCurrentContext()) ioskit::NotificationCenter::defaultCenter().post(kSHN_BadAlContext);
  return kNoSource;
}

void SHSoundEngine::stopSound(ALuint sourceId) {
  // Takes the OpenAL source name that playSound returned, not a slot index.
  if (!functioning_) return;
  alSourceStop(sourceId);
  readError();
}

void SHSoundEngine::pauseSound(ALuint sourceId) {
  if (!functioning_) return;
  alSourcePause(sourceId);
  readError();
}

void SHSoundEngine::resumeSound(ALuint sourceId) {
  if (!functioning_) return;
  ALint state = 0;
  alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
  // Only paused sources restart, so resuming never replays a sound that was stopped or had
  // finished.
  if (state == AL_PAUSED) alSourcePlay(sourceId);
  readError();
}

void SHSoundEngine::stopAllSounds() {
  for (const SourceSlot& s : sources_)
    if (s.usable) stopSound(s.name);
}

void SHSoundEngine::pauseAllSounds() {
  for (const SourceSlot& s : sources_)
    if (s.usable) pauseSound(s.name);
}

void SHSoundEngine::resumeAllSounds() {
  for (const SourceSlot& s : sources_)
    if (s.usable) resumeSound(s.name);
}

void SHSoundEngine::stopSourceGroup(int sourceGroupId) {
  if (!validGroup(sourceGroupId)) return;
  // Stops locked sources too, including those held by SHSoundSource wrappers.
  for (int status : groups_[sourceGroupId].statuses) stopSound(sources_[status >> 1].name);
}

void SHSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool nonInterruptible) {
  if (validGroup(sourceGroupId)) groups_[sourceGroupId].nonInterruptible = nonInterruptible;
}

void SHSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled) {
  if (!validGroup(sourceGroupId)) return;
  // Disabling blocks the group and silences it; enabling lets it play again.
  groups_[sourceGroupId].blocked = !enabled;
  if (!enabled) stopSourceGroup(sourceGroupId);
}

bool SHSoundEngine::sourceGroupEnabled(int sourceGroupId) const {
  return validGroup(sourceGroupId) && !groups_[sourceGroupId].blocked;
}

ALuint SHSoundEngine::sourceName(int index) const {
  return index >= 0 && index < kMaxSources && sources_[index].usable ? sources_[index].name : 0;
}

bool SHSoundEngine::loadBuffer(int bufferId, const std::string& filePath) {
  // A relative path is resolved in the application bundle before decoding.
  std::string full = SHUtilities::fullPathFromRelativePath(filePath);
  ALsizei size = 0;
  ALenum format = 0;
  ALsizei frequency = 0;
  void* data = loadAudioFileIntoBuffer(full, &size, &format, &frequency);
  bool ok = loadBufferFromData(bufferId, data, format, size, frequency);
  // The decoded data is freed whether or not the upload worked. A null result reaches
  // loadBufferFromData, which marks the slot failed when the id is usable.
  free(data);
  return ok;
}

bool SHSoundEngine::loadBufferFromData(int bufferId, const void* data, ALenum format, ALsizei size,
                                       ALsizei frequency) {
  // Both the main thread and the background loader call this, and growing the table may move it
  // while another thread reads it.
  std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
  if (bufferId < 0 || !functioning_) return false;
  if (static_cast<size_t>(bufferId) >= buffers_.size()) {
    size_t old = buffers_.size();
    size_t missing = static_cast<size_t>(bufferId) + 1 - old;
    // The table grows in whole steps of kBufferGrowth. With 64 slots and id 70, 7 slots are
    // missing, which rounds up to 16; the table becomes 80 slots and ids 64-79 get fresh names.
    size_t grown = old + (missing + kBufferGrowth - 1) / kBufferGrowth * kBufferGrowth;
    try {
      buffers_.resize(grown);
    } catch (const std::bad_alloc&) {
      return false;
    }
    generateBuffers(old, grown);
  }
  BufferSlot& slot = buffers_[bufferId];
  // Bad input still marks the slot failed, which may be a newly grown one, so a later play of this
  // id is refused.
  if (!data || size <= 0 || frequency <= 0) {
    slot.state = kBufferFailed;
    return false;
  }
  // A ready or failed slot is emptied first. That detaches it from sources and gives it a fresh
  // OpenAL name before the upload.
  if (slot.state != kBufferUnloaded) {
    if (!unloadBuffer(bufferId)) return false;
  }
  alGetError();
  alBufferData(slot.name, format, data, size, frequency);
  if (readError() != AL_NO_ERROR) {
    slot.state = kBufferFailed;
    return false;
  }
  slot.format = format;
  slot.size = size;
  slot.frequency = frequency;
  slot.state = kBufferReady;
  return true;
}

bool SHSoundEngine::unloadBuffer(int bufferId) {
  std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
  if (bufferId < 0 || static_cast<size_t>(bufferId) >= buffers_.size() || !functioning_) return false;
  BufferSlot& slot = buffers_[bufferId];
  // Every source recorded as holding this buffer is stopped and detached. A slot named 0 matches
  // none, because detached sources also record 0.
  for (SourceSlot& s : sources_) {
    if (!s.usable || s.attachedBuffer != slot.name || slot.name == 0) continue;
    alSourceStop(s.name);
    alSourcei(s.name, AL_BUFFER, 0);
    if (readError() == AL_NO_ERROR) s.attachedBuffer = 0;
  }
  alGetError();
  // Deleting and regenerating leaves the id with a fresh, empty buffer in the unloaded state.
  alDeleteBuffers(1, &slot.name);
  if (readError() != AL_NO_ERROR) {
    slot.state = kBufferFailed;
    return false;
  }
  slot.name = 0;
  alGenBuffers(1, &slot.name);
  if (readError() != AL_NO_ERROR) {
    slot.state = kBufferFailed;
    return false;
  }
  slot.state = kBufferUnloaded;
  slot.format = 0;
  slot.size = 0;
  slot.frequency = 0;
  return true;
}

bool SHSoundEngine::validateBufferId(int bufferId) const {
  // Callers that already hold the lock (playSound, bufferName, the buffer queries) take it again,
  // which the recursive mutex allows.
  std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
  return bufferId >= 0 && static_cast<size_t>(bufferId) < buffers_.size() &&
         buffers_[bufferId].state == kBufferReady;
}

int SHSoundEngine::bufferState(int bufferId) const {
  std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
  if (bufferId < 0 || static_cast<size_t>(bufferId) >= buffers_.size()) return -1;
  return buffers_[bufferId].state;
}

float SHSoundEngine::bufferDurationInSeconds(int bufferId) const {
  std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
  if (!validateBufferId(bufferId)) return -1.0f;
  const BufferSlot& b = buffers_[bufferId];
  float factor = 0.0f;
  // The factor is one over the bytes per frame. MONO16 uses 2 bytes, so 88200 bytes at 44100 Hz
  // give 0.5 * 88200 / 44100 = 1 second. A format not listed leaves the factor at 0 and yields 0.
  switch (b.format) {
    case AL_FORMAT_MONO8:
      factor = 1.0f;
      break;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8:
      factor = 0.5f;
      break;
    case AL_FORMAT_STEREO16:
      factor = 0.25f;
      break;
  }
  return factor * static_cast<float>(b.size) / static_cast<float>(b.frequency);
}

ALsizei SHSoundEngine::bufferSizeInBytes(int bufferId) const {
  std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
  return validateBufferId(bufferId) ? buffers_[bufferId].size : -1;
}

ALsizei SHSoundEngine::bufferFrequencyInHertz(int bufferId) const {
  std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
  return validateBufferId(bufferId) ? buffers_[bufferId].frequency : -1;
}

ALuint SHSoundEngine::bufferName(int bufferId) const {
  std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
  return validateBufferId(bufferId) ? buffers_[bufferId].name : 0;
}

void SHSoundEngine::lockSource(int sourceIndex, bool locked) {
  // Every group is scanned, and each matching status is rebuilt from the index and the new lock
  // bit.
  for (SourceGroup& g : groups_)
    for (int& status : g.statuses)
      if (status >> 1 == sourceIndex) status = (sourceIndex << 1) | (locked ? 1 : 0);
}

ALenum SHSoundEngine::attachBuffer(int sourceIndex, int bufferId) {
  if (sourceIndex < 0 || sourceIndex >= kMaxSources || !sources_[sourceIndex].usable) return AL_INVALID_NAME;
  std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
  // bufferName returns 0 for an id that is not ready, and that is refused below.
  const ALuint buffer = bufferName(bufferId);
  if (buffer == 0) return AL_INVALID_NAME;
  SourceSlot& slot = sources_[sourceIndex];
  alGetError();
  ALint state = 0;
  alGetSourcei(slot.name, AL_SOURCE_STATE, &state);
  // The source is stopped first, as in playSound, because a playing or paused source refuses a new
  // buffer.
  if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(slot.name);
  alSourcei(slot.name, AL_BUFFER, static_cast<ALint>(buffer));
  const ALenum error = readError();
  if (error == AL_NO_ERROR) slot.attachedBuffer = buffer;
  return error;
}

std::unique_ptr<SHSoundSource> SHSoundEngine::soundSourceForSound(int bufferId, int sourceGroupId) {
  if (!functioning_ || !validateBufferId(bufferId)) return nullptr;
  int index = sourceIndexForGroup(sourceGroupId);
  if (index < 0) return nullptr;
  auto source = std::make_unique<SHSoundSource>(sources_[index].name, index, this);
  // Locked before the buffer is attached, so sourceIndexForGroup skips this source while the
  // wrapper lives; the wrapper's destructor unlocks it.
  lockSource(index, true);
  if (!source->setSoundId(bufferId)) return nullptr;  // the wrapper unlocks as it goes
  // Resets the properties that an earlier user of the source may have left behind.
  source->setPitch(1.0f);
  source->setPan(0.0f);
  source->setGain(1.0f);
  source->setLooping(false);
  return source;
}

void SHSoundEngine::loadBuffersAsynchronously(std::vector<SHBufferLoadRequest> requests) {
  // Assigning to a thread that is still joinable would terminate the program, so the previous load
  // is joined first.
  waitForAsynchronousLoads();
  asynchLoadProgress_ = 0.0f;
  asynchLoader_ = std::thread([this, requests = std::move(requests)] {
    // With 4 requests each load adds 0.25. The final store of 1.0 covers rounding and an empty
    // list.
    float step = requests.empty() ? 0.0f : 1.0f / static_cast<float>(requests.size());
    for (const SHBufferLoadRequest& r : requests) {
      loadBuffer(r.soundId, r.filePath);
      asynchLoadProgress_ = asynchLoadProgress_ + step;
    }
    asynchLoadProgress_ = 1.0f;
    // Posted from the loader thread, so observers run there.
    ioskit::NotificationCenter::defaultCenter().post(kSHN_AsynchLoadComplete, this);
  });
}

void SHSoundEngine::waitForAsynchronousLoads() {
  if (asynchLoader_.joinable()) asynchLoader_.join();
}

float SHSoundEngine::masterGain() const {
  // While muted the listener is held at 0, so the saved gain is reported instead; without a
  // working engine the remembered value is reported.
  if (mute_ || !functioning_) return preMuteGain_;
  float gain = 0.0f;
  alGetListenerf(AL_GAIN, &gain);
  return gain;
}

void SHSoundEngine::setMasterGain(float gain) {
  // While muted, the new gain is only saved, and it reaches the listener on unmute.
  if (mute_ || !functioning_) {
    preMuteGain_ = gain;
    return;
  }
  alListenerf(AL_GAIN, gain);
  readError();
}

void SHSoundEngine::setMute(bool mute) {
  // Muting twice would save the silent gain as the one to restore.
  if (mute == mute_) return;
  if (mute) {
    preMuteGain_ = masterGain();
    mute_ = true;
    if (functioning_) {
      alListenerf(AL_GAIN, 0.0f);
      readError();
    }
  } else {
    // mute_ is cleared first so that setMasterGain writes to the listener instead of only saving
    // the value.
    mute_ = false;
    setMasterGain(preMuteGain_);
  }
}

void SHSoundEngine::setEnabled(bool enabled) {
  // Sounds are stopped before the flag changes, and playSound refuses while the engine is
  // disabled.
  if (!enabled) stopAllSounds();
  enabled_ = enabled;
}

}  // namespace mirelo
