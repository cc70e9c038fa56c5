/*
 * Fans mute and enable changes out to non-owned targets, remembering the last state so that
 * targets added later are brought into line.
 */
#include "mirelo/audio/ios/SHAudioInterruptTargetGroup.h"

#include <algorithm>

namespace mirelo {

// The target is brought to the group's state before it joins. Adding it twice lists it twice, and
// removal drops every copy.
void SHAudioInterruptTargetGroup::addAudioInterruptTarget(SHAudioInterruptProtocol* target) {
  if (!target) return;
  target->setMute(mute_);
  target->setEnabled(enabled_);
  targets_.push_back(target);
}

void SHAudioInterruptTargetGroup::removeAudioInterruptTarget(SHAudioInterruptProtocol* target) {
  targets_.erase(std::remove(targets_.begin(), targets_.end(), target), targets_.end());
}

void SHAudioInterruptTargetGroup::setMute(bool mute) {
  mute_ = mute;
  for (SHAudioInterruptProtocol* t : targets_) t->setMute(mute);
}

void SHAudioInterruptTargetGroup::setEnabled(bool enabled) {
  enabled_ = enabled;
  for (SHAudioInterruptProtocol* t : targets_) t->setEnabled(enabled);
}

}  // namespace mirelo
