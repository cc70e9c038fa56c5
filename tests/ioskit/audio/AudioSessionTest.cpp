/*
 * Checks the shared session's simulated failures: two activations fail and the third succeeds, all
 * three are counted, and a failed category change keeps SoloAmbient.
 */
#include "ioskit/audio/AudioSession.h"

#include <gtest/gtest.h>

namespace {

TEST(AudioSessionTest, ActivationFailsAsOftenAsAskedAndCountsEveryAttempt) {
  ioskit::AudioSession& s = ioskit::AudioSession::shared();
  s.reset();
  s.simulateFailingActivations(2);
  EXPECT_FALSE(s.setActive(true));
  EXPECT_FALSE(s.setActive(true));
  EXPECT_FALSE(s.isActive());
  EXPECT_TRUE(s.setActive(true));
  EXPECT_TRUE(s.isActive());
  EXPECT_EQ(s.activationAttempts(), 3);

  s.simulateFailingCategory(true);
  EXPECT_FALSE(s.setCategory(ioskit::AudioSessionCategory::Ambient));
  EXPECT_EQ(s.category(), ioskit::AudioSessionCategory::SoloAmbient);
  // Resetting leaves the shared session clean for later tests.
  s.reset();
}

}  // namespace
