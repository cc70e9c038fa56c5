#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mirelo/audio/ios/SHAudioInterruptProtocol.h"

namespace mirelo {

class SHSoundSource;

// One file to load into one buffer id, for the background loader.
struct SHBufferLoadRequest {
  int soundId;
  std::string filePath;
};

// Plays short effects through OpenAL: owns the effects' context on the shared device, a pool of up to
// 32 sources split into source groups, and a growable table of buffers that files are decoded into.
class SHSoundEngine : public SHAudioInterruptProtocol {
 public:
  // Ids handed out instead of a source name: refused (disabled, not functioning, buffer not ready,
  // group blocked) and no source (none free, or playback failed).
  static constexpr ALuint kRefused = 0xFEEDBAB;
  static constexpr ALuint kNoSource = 0xFEEDFAC;
  static constexpr int kMaxSources = 32;
  static constexpr int kInitialBuffers = 64;
  static constexpr int kBufferGrowth = 16;

  enum BufferState { kBufferUnloaded = 0, kBufferReady = 1, kBufferFailed = 2 };

  SHSoundEngine();
  ~SHSoundEngine() override;
  SHSoundEngine(const SHSoundEngine&) = delete;
  SHSoundEngine& operator=(const SHSoundEngine&) = delete;

  // The mixer rate for the next engine; Linux has no way to set it, so it is only remembered.
  static void setMixerSampleRate(float rate);
  static float mixerSampleRate();

  // Replaces the groups (stopping every sound first when groups exist). Counts are taken in order from
  // the sources not yet given to an earlier group; negative counts and counts beyond what is left
  // shrink to what is available.
  void defineSourceGroups(const int* counts, int total);
  void defineSourceGroups(const std::vector<int>& counts);

  int sourceGroupTotal() const { return static_cast<int>(groups_.size()); }
  int sourceTotal() const { return sourceTotal_; }
  int bufferTotal() const { return static_cast<int>(buffers_.size()); }
  ALCcontext* openALContext() const { return context_; }
  ALenum lastErrorCode() const { return lastErrorCode_; }
  bool functioning() const { return functioning_; }
  bool getGainWorks() const { return getGainWorks_; }
  float asynchLoadProgress() const { return asynchLoadProgress_; }
  void setAsynchLoadProgress(float progress) { asynchLoadProgress_ = progress; }

  bool loadBuffer(int bufferId, const std::string& filePath);
  bool loadBufferFromData(int bufferId, const void* data, ALenum format, ALsizei size, ALsizei frequency);
  bool unloadBuffer(int bufferId);
  bool validateBufferId(int bufferId) const;
  float bufferDurationInSeconds(int bufferId) const;
  ALsizei bufferSizeInBytes(int bufferId) const;
  ALsizei bufferFrequencyInHertz(int bufferId) const;
  int bufferState(int bufferId) const;

  // The listener gain; while muted, the gain to restore.
  float masterGain() const;
  void setMasterGain(float gain);
  bool mute() const override { return mute_; }
  void setMute(bool mute) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;

  // Plays a ready buffer on a source of the group; the source's name, or one of the two sentinels.
  ALuint playSound(int bufferId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
  void stopSound(ALuint sourceId);
  void pauseSound(ALuint sourceId);
  void resumeSound(ALuint sourceId);
  void stopAllSounds();
  void pauseAllSounds();
  void resumeAllSounds();
  void stopSourceGroup(int sourceGroupId);
  void setSourceGroupNonInterruptible(int sourceGroupId, bool nonInterruptible);
  void setSourceGroupEnabled(int sourceGroupId, bool enabled);
  bool sourceGroupEnabled(int sourceGroupId) const;
  // A debugging hook kept for callers of the group interface; it reports nothing and changes nothing.
  void _dumpSourceGroupsInfo() const {}

  // The OpenAL name of source slot `index` (0 when there is none).
  ALuint sourceName(int index) const;

  // A source of the group for direct control, locked in its group while the wrapper lives; null when
  // the buffer is not ready or no source is free.
  std::unique_ptr<SHSoundSource> soundSourceForSound(int bufferId, int sourceGroupId);
  // The OpenAL name of a ready buffer (0 otherwise).
  ALuint bufferName(int bufferId) const;
  void lockSource(int sourceIndex, bool locked);
  // Puts a ready buffer on source slot `sourceIndex` (stopping it first when it plays) and records it;
  // the OpenAL error, AL_INVALID_NAME for a slot or buffer that is not there.
  ALenum attachBuffer(int sourceIndex, int bufferId);

  // Loads the files on a thread of its own, advancing asynchLoadProgress, and posts
  // "kSHN_AsynchLoadComplete" (on that thread) when done. A load still running is waited for first.
  void loadBuffersAsynchronously(std::vector<SHBufferLoadRequest> requests);
  // Waits for the background loader to finish (tests; the engine's end waits too).
  void waitForAsynchronousLoads();

  // Expires when the engine goes: what it handed out (sound sources) checks it before reaching back.
  std::weak_ptr<const void> lifetime() const { return lifetime_; }

 private:
  struct BufferSlot {
    ALuint name = 0;
    int state = kBufferFailed;
    ALenum format = 0;
    ALsizei size = 0;
    ALsizei frequency = 0;
  };
  struct SourceSlot {
    bool usable = false;
    ALuint name = 0;
    ALuint attachedBuffer = 0;
  };
  struct SourceGroup {
    int startIndex = 0;
    int currentIndex = 0;
    bool blocked = false;
    bool nonInterruptible = false;
    std::vector<int> statuses;  // (source index << 1) | locked
  };

  void generateBuffers(size_t from, size_t to);
  void generateSources();
  int sourceIndexForGroup(int sourceGroupId);
  bool validGroup(int sourceGroupId) const;
  ALenum readError();

  std::vector<BufferSlot> buffers_;
  SourceSlot sources_[kMaxSources];
  int sourceTotal_ = 0;
  std::vector<SourceGroup> groups_;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  float preMuteGain_ = 1.0f;
  // Guards the buffer table, which the background loader may grow while effects play, and the buffer
  // each source holds, which the loader reads when it unloads a buffer.
  mutable std::recursive_mutex mutexBufferLoad_;
  std::thread asynchLoader_;
  bool mute_ = false;
  bool enabled_ = true;
  bool functioning_ = false;
  bool getGainWorks_ = false;
  // Written by whichever thread saw the error: the main thread or the background loader.
  std::atomic<ALenum> lastErrorCode_{AL_NO_ERROR};
  std::atomic<float> asynchLoadProgress_{0.0f};
  std::shared_ptr<const void> lifetime_ = std::make_shared<int>(0);
};

}  // namespace mirelo
