#pragma once

#include <cstddef>
#include <vector>

#include "mirelo/audio/ios/SHAudioInterruptProtocol.h"

namespace mirelo {

// Mutes or switches off several targets at once; a target added later takes the group's current state.
// Targets are not owned and must leave the group before they go.
class SHAudioInterruptTargetGroup : public SHAudioInterruptProtocol {
 public:
  SHAudioInterruptTargetGroup() { targets_.reserve(32); }

  void addAudioInterruptTarget(SHAudioInterruptProtocol* target);
  void removeAudioInterruptTarget(SHAudioInterruptProtocol* target);
  size_t count() const { return targets_.size(); }

  bool mute() const override { return mute_; }
  void setMute(bool mute) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;

 private:
  std::vector<SHAudioInterruptProtocol*> targets_;
  bool mute_ = false;
  bool enabled_ = true;
};

}  // namespace mirelo
