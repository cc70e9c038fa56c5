#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ioskit/audio/AudioPlayer.h"
#include "mirelo/audio/ios/SHAudioInterruptProtocol.h"
#include "mirelo/audio/ios/SHLongAudioSourceDelegate.h"

namespace mirelo {

// One long sound (the background music) played through the platform's audio player.
class SHLongAudioSource : public ioskit::AudioPlayerDelegate, public SHAudioInterruptProtocol {
 public:
  SHLongAudioSource();
  ~SHLongAudioSource() override;

  // Loads a file. Loading the file that is already loaded stops it at its start without playing.
  void load(const std::string& filePath);
  void play();
  void stop();
  void pause();
  void rewind();
  void resume();
  bool isPlaying() const;
  // Stops and goes back to the start, without playing.
  void stopAtStart();

  float volume() const { return volume_; }
  void setVolume(float volume);
  bool mute() const override { return mute_; }
  void setMute(bool mute) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;
  int64_t numberOfLoops() const { return numberOfLoops_; }
  void setNumberOfLoops(int64_t loops);
  SHLongAudioSourceDelegate* delegate() const { return delegate_; }
  void setDelegate(SHLongAudioSourceDelegate* delegate) { delegate_ = delegate; }
  bool backgroundMusic() const { return backgroundMusic_; }
  void setBackgroundMusic(bool backgroundMusic) { backgroundMusic_ = backgroundMusic; }
  bool paused() const { return paused_; }
  bool stopped() const { return stopped_; }
  int state() const { return state_; }
  ioskit::AudioPlayer* audioSourcePlayer() const { return player_.get(); }
  const std::string& audioSourceFilePath() const { return filePath_; }

  // Resignation bookkeeping of the audio manager.
  bool systemPaused = false;
  double systemPauseLocation = 0.0;

  void audioPlayerDidFinishPlaying(ioskit::AudioPlayer* player, bool successfully) override;
  void audioPlayerBeginInterruption(ioskit::AudioPlayer* player) override;
  void audioPlayerEndInterruption(ioskit::AudioPlayer* player) override;

 private:
  float playerVolume() const { return mute_ ? 0.0f : volume_; }

  std::unique_ptr<ioskit::AudioPlayer> player_;
  std::string filePath_;
  int64_t numberOfLoops_ = 0;
  float volume_ = 1.0f;
  SHLongAudioSourceDelegate* delegate_ = nullptr;
  bool mute_ = false;
  bool enabled_ = true;
  bool backgroundMusic_ = false;
  bool paused_ = false;
  bool stopped_ = false;
  int state_ = 0;  // 0 nothing loaded, 1 loaded
};

}  // namespace mirelo
