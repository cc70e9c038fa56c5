#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace mirelo {

// Plays short effects through OpenAL: owns the effects' context on the shared device, a pool of up to
// 32 sources split into source groups, and a growable table of buffers that files are decoded into.
class SHSoundEngine {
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
  ~SHSoundEngine();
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
  bool mute() const { return mute_; }
  void setMute(bool mute);
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);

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

  // The OpenAL name of source slot `index` (0 when there is none).
  ALuint sourceName(int index) const;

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
  std::mutex mutexBufferLoad_;
  bool mute_ = false;
  bool enabled_ = true;
  bool functioning_ = false;
  bool getGainWorks_ = false;
  ALenum lastErrorCode_ = AL_NO_ERROR;
  float asynchLoadProgress_ = 0.0f;
};

}  // namespace mirelo
