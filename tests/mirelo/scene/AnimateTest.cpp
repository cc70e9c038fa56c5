/*
 * Each test builds an Animation from per-frame delay units over the fixture's four 8×8 sprite
 * frames, wraps it in an Animate, calls startWithTarget, then steps it by explicit time deltas and
 * compares the list of frames the sprite was given with the expected order. step(0) comes first in
 * every run, so the frame for time zero is set before any time passes. The fixture's pool_ is
 * built before the constructor body creates and autoreleases the frames and the sprite.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/Vector.h"
#include "mirelo/scene/Animate.h"
#include "mirelo/scene/Animation.h"
#include "mirelo/scene/AnimationFrame.h"
#include "mirelo/scene/RepeatForever.h"
#include "mirelo/scene/Sprite.h"
#include "mirelo/scene/SpriteFrame.h"
#include "tests/mirelo/scene/SceneTestSupport.h"

// Animate on a sprite that records the frames it is given instead of drawing them.
namespace mirelo {
namespace {

// setFrame never changes what is shown and only appends to shown, while getFrame returns whatever
// the test stored in current, which is the frame the restore test expects back on stop.
class FrameRecordingSprite : public Sprite {
 public:
  // The object is made with new and then autoreleased, so the creating reference rests with the
  // pool and no test releases it.
  static FrameRecordingSprite* create() {
    auto* sprite = new FrameRecordingSprite();
    sprite->autorelease();
    return sprite;
  }
  void setFrame(SpriteFrame* frame) override { shown.push_back(frame); }
  SpriteFrame* getFrame() const override { return current; }

  std::vector<SpriteFrame*> shown;
  SpriteFrame* current = nullptr;
};

class AnimateTest : public ::testing::Test {
 protected:
  AnimateTest() {
    // Frame i covers x from 8*i to 8*i+8, so the four frames have distinct rects; for example,
    // frame 2 spans x 16 to 24.
    for (int i = 0; i < 4; ++i) {
      frames_.pushBack(
          SpriteFrame::create(nullptr, Rect(static_cast<float>(i) * 8, 0, 8, 8), false, Vec2(), Size(8, 8)));
    }
    sprite_ = FrameRecordingSprite::create();
  }

  // Frames with the given delay units each.
  Animation* animation(std::vector<float> units, float delayPerUnit, uint32_t loops) {
    Vector<AnimationFrame*> list;
    // Entry i of units is paired with frames_.at(i), in order. For example, {1, 2, 1} with 0.1
    // gives frames 0, 1 and 2 lasting 0.1, 0.2 and 0.1 seconds.
    for (std::size_t i = 0; i < units.size(); ++i) {
      list.pushBack(AnimationFrame::create(frames_.at(i), units[i], ValueMap()));
    }
    return Animation::createFromAnimationFrames(list, delayPerUnit, loops);
  }
  // Turns indices into the fixture's SpriteFrame pointers, so expectations compare by identity
  // with what the sprite recorded.
  std::vector<SpriteFrame*> frames(std::initializer_list<int> indices) const {
    std::vector<SpriteFrame*> result;
    for (int i : indices) result.push_back(frames_.at(static_cast<std::size_t>(i)));
    return result;
  }

  AutoreleasePool pool_{"AnimateTest"};
  Vector<SpriteFrame*> frames_;
  FrameRecordingSprite* sprite_;
};

// Four frames of 0.25 s over two loops give 2 s. Each split is a frame's start within one loop,
// the units before it times 0.25, for example 2 × 0.25 = 0.5 for frame 2.
TEST_F(AnimateTest, LoopsStartAgainAtTheFirstFrame) {
  Animate* animate = Animate::create(animation({1, 1, 1, 1}, 0.25f, 2));
  ASSERT_NE(animate, nullptr);
  EXPECT_FLOAT_EQ(animate->getDuration(), 2);
  const std::vector<float> expectedSplits = {0, 0.25f, 0.5f, 0.75f};
  EXPECT_EQ(animate->getSplitTimes(), expectedSplits);

  animate->startWithTarget(sprite_);
  animate->step(0);
  EXPECT_EQ(sprite_->shown, frames({0}));  // the first frame at t = 0
  // Eight steps of 0.25 s reach exactly the 2 s duration, so both loops play and the second starts
  // again at frame 0.
  for (int i = 0; i < 8; ++i) animate->step(0.25f);
  EXPECT_EQ(sprite_->shown, frames({0, 1, 2, 3, 0, 1, 2, 3}));
  EXPECT_TRUE(animate->isDone());
}

// Units {1, 2, 1} at 0.1 give splits 0, 0.1 and 0.3 and a duration of 0.4. A single 0.35 s step
// crosses both later splits, and frames 1 and 2 must both be set, in order, not just the last.
TEST_F(AnimateTest, FramesSkippedByALongFrameAreAllSetInOrder) {
  Animate* animate = Animate::create(animation({1, 2, 1}, 0.1f, 1));
  EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);
  animate->startWithTarget(sprite_);
  animate->step(0);
  animate->step(0.35f);
  EXPECT_EQ(sprite_->shown, frames({0, 1, 2}));
}

// When the units sum to zero, or the time per unit is zero, the duration is FLT_EPSILON instead of
// 0 and every split is 0. So step(0) sets all three frames at once, and the next step finishes the
// action.
TEST_F(AnimateTest, ALoopWithoutTimeShowsItsFramesAtOnce) {
  struct Case {
    const char* name;
    std::vector<float> units;
    float delayPerUnit;
  };
  const Case cases[] = {
      {"every delay 0", {0, 0, 0}, 0.1f},
      {"no time per unit", {1, 1, 1}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sprite_->shown.clear();
    Animate* animate = Animate::create(animation(c.units, c.delayPerUnit, 1));
    ASSERT_NE(animate, nullptr);
    EXPECT_EQ(animate->getDuration(), FLT_EPSILON);
    for (float split : animate->getSplitTimes()) EXPECT_EQ(split, 0);
    animate->startWithTarget(sprite_);
    animate->step(0);
    EXPECT_EQ(sprite_->shown, frames({0, 1, 2}));
    animate->step(1.0f / 60);
    EXPECT_TRUE(animate->isDone());
  }
}

// The sprite reports frame 3 as current before the start. With restore on, stop sets it back after
// frames 0 and 1, giving {0, 1, 3}. With restore off, stop adds nothing.
TEST_F(AnimateTest, StopPutsTheOriginalFrameBackWhenAsked) {
  for (bool restore : {false, true}) {
    SCOPED_TRACE(restore);
    sprite_->shown.clear();
    sprite_->current = frames_.at(3);
    Animation* played = animation({1, 1}, 0.5f, 1);
    played->setRestoreOriginalFrame(restore);
    Animate* animate = Animate::create(played);
    animate->startWithTarget(sprite_);
    animate->step(0);
    animate->step(1);
    animate->stop();
    EXPECT_EQ(sprite_->shown, restore ? frames({0, 1, 3}) : frames({0, 1}));
  }
}

// The target is a plain TestNode while the restore flag is on. Stepping still finishes the action,
// stop still runs, and the captured log holds a message containing "not a sprite".
TEST_F(AnimateTest, ATargetThatIsNoSpriteSeesNoFrames) {
  testing::LogCapture log;
  auto* node = testing::TestNode::create("plain");
  Animation* played = animation({1, 1}, 0.5f, 1);
  played->setRestoreOriginalFrame(true);
  Animate* animate = Animate::create(played);
  animate->startWithTarget(node);
  animate->step(0);
  animate->step(1);
  EXPECT_TRUE(animate->isDone());
  animate->stop();
  EXPECT_TRUE(log.contains("not a sprite"));
}

// reverse gives the frames in the opposite order, units 3, 2 and 1, as new AnimationFrame objects,
// and keeps the delay per unit, the loops and the restore flag, so its duration matches. clone
// gets an Animation of its own with equal split times.
TEST_F(AnimateTest, ReverseAndCloneKeepTheAnimationsSettings) {
  Animation* played = animation({1, 2, 3}, 0.1f, 2);
  played->setRestoreOriginalFrame(true);
  Animate* animate = Animate::create(played);

  Animate* reversed = animate->reverse();
  ASSERT_NE(reversed, nullptr);
  Animation* back = reversed->getAnimation();
  ASSERT_EQ(back->getFrames().size(), 3u);
  EXPECT_FLOAT_EQ(back->getFrames().at(0)->getDelayUnits(), 3);
  EXPECT_FLOAT_EQ(back->getFrames().at(2)->getDelayUnits(), 1);
  EXPECT_NE(back->getFrames().at(0), played->getFrames().at(2));  // copies, not shared frames
  EXPECT_FLOAT_EQ(back->getDelayPerUnit(), 0.1f);
  EXPECT_EQ(back->getLoops(), 2u);
  EXPECT_TRUE(back->getRestoreOriginalFrame());
  EXPECT_FLOAT_EQ(reversed->getDuration(), animate->getDuration());

  Animate* copy = animate->clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->getAnimation(), played);
  EXPECT_EQ(copy->getSplitTimes(), animate->getSplitTimes());
}

// Frames last 0.5 s each, so the inner Animate ends at 1 s and again at 2 s. Each time,
// RepeatForever restarts it and frame 0 is set again, giving 0, 1, 0, 1, 0 over 2 s.
TEST_F(AnimateTest, RepeatedAnimationKeepsCycling) {
  RepeatForever* repeat = RepeatForever::create(Animate::create(animation({1, 1}, 0.5f, 1)));
  repeat->startWithTarget(sprite_);
  repeat->step(0);
  for (int i = 0; i < 4; ++i) repeat->step(0.5f);
  EXPECT_EQ(sprite_->shown, frames({0, 1, 0, 1, 0}));
}

TEST_F(AnimateTest, NullAnimationGivesNoAction) {
  EXPECT_EQ(Animate::create(nullptr), nullptr);
}

}  // namespace
}  // namespace mirelo
