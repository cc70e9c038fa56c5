#include "mirelo/audio/ios/SHLongAudioSource.h"

#include "ioskit/Log.h"
#include "mirelo/audio/ios/SHUtilities.h"

namespace mirelo {

SHLongAudioSource::SHLongAudioSource() = default;

SHLongAudioSource::~SHLongAudioSource() {
  if (player_) player_->setDelegate(nullptr);
}

void SHLongAudioSource::load(const std::string& filePath) {
  // A file that failed to open is tried again rather than treated as loaded.
  if (state_ == 1 && filePath == filePath_ && player_) {
    // Same file: back to its start and silent; whoever wants it playing says so through play, so the
    // gates of the audio manager hold and a preload never starts the music.
    stopAtStart();
  } else {
    if (state_ == 1) {
      player_.reset();
      filePath_.clear();
    }
    filePath_ = filePath;
    std::string full = SHUtilities::fullPathFromRelativePath(filePath);
    std::string error;
    player_ = ioskit::AudioPlayer::createWithContentsOfFile(full, &error);
    if (player_) {
      player_->prepareToPlay();
      player_->setDelegate(this);
      if (delegate_) delegate_->shAudioSourceFileDidChange(this);
    } else if (!full.empty()) {
      ioskit::log("audio: music %s does not play: %s", filePath.c_str(), error.c_str());
    }
    paused_ = false;
    stopped_ = false;
  }
  if (player_) {
    player_->setVolume(playerVolume());
    player_->setNumberOfLoops(static_cast<long>(numberOfLoops_));
  }
  state_ = 1;
}

void SHLongAudioSource::play() {
  if (!enabled_) return;
  systemPaused = false;
  paused_ = false;
  stopped_ = false;
  if (player_) player_->play();
}

void SHLongAudioSource::stop() {
  stopped_ = true;
  paused_ = false;
  if (player_) player_->stop();
}

void SHLongAudioSource::pause() {
  paused_ = true;
  if (player_) player_->pause();
}

void SHLongAudioSource::rewind() {
  paused_ = false;
  if (player_) player_->setCurrentTime(0.0);
  if (!enabled_) {
    // A disabled source only goes back to the start.
    if (player_) player_->stop();
    stopped_ = true;
    return;
  }
  if (player_) player_->play();
  stopped_ = false;
}

void SHLongAudioSource::stopAtStart() {
  if (player_) {
    player_->stop();
    player_->setCurrentTime(0.0);
  }
  paused_ = false;
  stopped_ = true;
}

void SHLongAudioSource::resume() {
  if (stopped_) return;
  paused_ = false;
  if (player_) player_->play();
}

bool SHLongAudioSource::isPlaying() const {
  return state_ != 0 && player_ && player_->isPlaying();
}

void SHLongAudioSource::setVolume(float volume) {
  volume_ = volume;
  if (state_ == 1 && player_ && !mute_) player_->setVolume(volume_);
}

void SHLongAudioSource::setMute(bool mute) {
  if (mute == mute_) return;
  mute_ = mute;
  if (player_) player_->setVolume(playerVolume());
}

void SHLongAudioSource::setEnabled(bool enabled) {
  enabled_ = enabled;
  // Disabling silences the source and leaves it at its start; it does not start it again.
  if (!enabled) stopAtStart();
}

void SHLongAudioSource::setNumberOfLoops(int64_t loops) {
  numberOfLoops_ = loops;
  if (player_) player_->setNumberOfLoops(static_cast<long>(loops));
}

void SHLongAudioSource::audioPlayerDidFinishPlaying(ioskit::AudioPlayer*, bool) {
  if (delegate_) delegate_->shAudioSourceDidFinishPlaying(this);
}

void SHLongAudioSource::audioPlayerBeginInterruption(ioskit::AudioPlayer*) {}

void SHLongAudioSource::audioPlayerEndInterruption(ioskit::AudioPlayer*) {
  if (backgroundMusic_ && delegate_ && !delegate_->shAudioSourceMayResumeAfterInterruption(this)) return;
  if (player_) player_->play();
}

}  // namespace mirelo
