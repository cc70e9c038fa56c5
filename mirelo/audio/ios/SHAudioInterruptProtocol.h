#pragma once

namespace mirelo {

// Anything that can be muted and switched off as a whole: the effect engine, a sound source, a long
// audio source, and groups of them.
class SHAudioInterruptProtocol {
 public:
  virtual ~SHAudioInterruptProtocol() = default;
  virtual bool mute() const = 0;
  virtual void setMute(bool mute) = 0;
  virtual bool enabled() const = 0;
  virtual void setEnabled(bool enabled) = 0;
};

}  // namespace mirelo
