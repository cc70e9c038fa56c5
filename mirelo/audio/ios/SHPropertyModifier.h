#pragma once

#include "mirelo/audio/ios/SHFloatInterpolator.h"

namespace mirelo {

class SHSoundSource;
class SHSoundEngine;
class SHLongAudioSource;

// Moves one property of a target from a start to an end value as modify is called with t from 0 to 1,
// and can stop the target at the end. Targets are not owned and must outlive the modifier.
class SHPropertyModifier {
 public:
  SHPropertyModifier(int interpolationType, float startValue, float endValue)
      : interpolator_(interpolationType, startValue, endValue) {}
  virtual ~SHPropertyModifier() = default;

  void modify(float t);
  float startValue() const { return interpolator_.start; }
  void setStartValue(float value) { interpolator_.start = value; }
  float endValue() const { return interpolator_.end; }
  void setEndValue(float value) { interpolator_.end = value; }
  bool stopTargetWhenComplete = false;

 protected:
  virtual void setTargetProperty(float value) = 0;
  virtual void stopTarget() = 0;

 private:
  SHFloatInterpolator interpolator_;
};

// Gain of a sound source; stops it at the end.
class SHSoundSourceFader : public SHPropertyModifier {
 public:
  SHSoundSourceFader(SHSoundSource* target, int type, float start, float end)
      : SHPropertyModifier(type, start, end), target_(target) {}

 protected:
  void setTargetProperty(float value) override;
  void stopTarget() override;
  SHSoundSource* target_;
};

// Pan of a sound source; stops it at the end.
class SHSoundSourcePanner : public SHSoundSourceFader {
 public:
  using SHSoundSourceFader::SHSoundSourceFader;

 protected:
  void setTargetProperty(float value) override;
};

// Pitch of a sound source; stops it at the end.
class SHSoundSourcePitchBender : public SHSoundSourceFader {
 public:
  using SHSoundSourceFader::SHSoundSourceFader;

 protected:
  void setTargetProperty(float value) override;
};

// Master gain of the effect engine; stops every sound at the end.
class SHSoundEngineFader : public SHPropertyModifier {
 public:
  SHSoundEngineFader(SHSoundEngine* target, int type, float start, float end)
      : SHPropertyModifier(type, start, end), target_(target) {}

 protected:
  void setTargetProperty(float value) override;
  void stopTarget() override;

 private:
  SHSoundEngine* target_;
};

// Volume of a long audio source; pauses it at the end.
class SHLongAudioSourceFader : public SHPropertyModifier {
 public:
  SHLongAudioSourceFader(SHLongAudioSource* target, int type, float start, float end)
      : SHPropertyModifier(type, start, end), target_(target) {}

 protected:
  void setTargetProperty(float value) override;
  void stopTarget() override;

 private:
  SHLongAudioSource* target_;
};

}  // namespace mirelo
