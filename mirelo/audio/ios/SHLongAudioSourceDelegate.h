#pragma once

namespace mirelo {

class SHLongAudioSource;

// What a long audio source tells its owner.
class SHLongAudioSourceDelegate {
 public:
  virtual ~SHLongAudioSourceDelegate() = default;
  virtual void shAudioSourceDidFinishPlaying(SHLongAudioSource* source) {}
  virtual void shAudioSourceFileDidChange(SHLongAudioSource* source) {}
  // Whether an interrupted source may start again when the interruption ends.
  virtual bool shAudioSourceMayResumeAfterInterruption(SHLongAudioSource* source) { return true; }
};

}  // namespace mirelo
