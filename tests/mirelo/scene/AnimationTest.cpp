// Animations: units and durations, what clones share and what they copy, and the empty animation cache.

#include <gtest/gtest.h>

#include "mirelo/scene/Animation.h"
#include "mirelo/scene/AnimationCache.h"
#include "mirelo/scene/AnimationFrame.h"
#include "mirelo/scene/SpriteFrame.h"
#include "tests/mirelo/scene/SpriteSheetTestSupport.h"

namespace mirelo::test {
namespace {

using AnimationTest = SpriteSheetTest;

// Each frame gets its own 10×10 rect at x = 10*i and no texture; a count of 0 gives an empty
// vector.
Vector<SpriteFrame*> frames(int count) {
  Vector<SpriteFrame*> result;
  for (int i = 0; i < count; ++i) {
    result.pushBack(SpriteFrame::create(nullptr, Rect(i * 10.0f, 0, 10, 10), false, Vec2(), Size(10, 10)));
  }
  return result;
}

TEST_F(AnimationTest, OneUnitPerFrameGivesTheDuration) {
  struct Row {
    int frames;
    float delay;
    float units;
    float duration;
  };
  // Eight frames at 0.1 give 8 units and 0.8 s, no frames give 0 and 0, and a zero delay keeps 3
  // units but gives 0 s. The duration is units × delay, with the 2 loops not counted.
  for (const Row& row : {Row{8, 0.1f, 8, 0.8f}, Row{0, 0.1f, 0, 0}, Row{3, 0.0f, 3, 0}}) {
    SCOPED_TRACE(row.frames);
    Animation* animation = Animation::createFromFrames(frames(row.frames), row.delay, 2);
    ASSERT_NE(animation, nullptr);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), row.units);
    EXPECT_FLOAT_EQ(animation->getDuration(), row.duration);
    EXPECT_EQ(animation->getLoops(), 2u);
    ASSERT_EQ(animation->getFrames().size(), static_cast<size_t>(row.frames));
    for (AnimationFrame* frame : animation->getFrames()) EXPECT_FLOAT_EQ(frame->getDelayUnits(), 1.0f);
  }
}

// Units 2 and 3 at 0.5 make 5 units and 2.5 s.
TEST_F(AnimationTest, AnAnimationCloneSharesItsFramesAndKeepsTheTotalItSummed) {
  Vector<AnimationFrame*> list;
  list.pushBack(AnimationFrame::create(frames(1).at(0), 2.0f, ValueMap()));
  list.pushBack(AnimationFrame::create(frames(1).at(0), 3.0f, ValueMap()));
  Animation* animation = Animation::createFromAnimationFrames(list, 0.5f, 4);
  animation->setRestoreOriginalFrame(true);
  EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 5.0f);
  EXPECT_FLOAT_EQ(animation->getDuration(), 2.5f);

  Animation* copy = animation->clone();
  ASSERT_NE(copy, animation);
  EXPECT_TRUE(copy->getRestoreOriginalFrame());
  EXPECT_EQ(copy->getLoops(), 4u);
  ASSERT_EQ(copy->getFrames().size(), 2u);
  EXPECT_EQ(copy->getFrames().at(0), animation->getFrames().at(0));

  // The clone holds the same AnimationFrame pointers, so the change made through the original
  // shows in it. Its total stays the 5 it copied and is not summed again.
  animation->getFrames().at(0)->setDelayUnits(10.0f);
  EXPECT_FLOAT_EQ(copy->getFrames().at(0)->getDelayUnits(), 10.0f);
  EXPECT_FLOAT_EQ(copy->getTotalDelayUnits(), 5.0f);
}

// Unlike Animation::clone, this clone gets a distinct SpriteFrame with an equal rect, rotation and
// offset, plus copies of the delay units and the user info.
TEST_F(AnimationTest, AnAnimationFrameCloneHasItsOwnEqualSpriteFrame) {
  SpriteFrame* sprite = SpriteFrame::create(nullptr, Rect(1, 2, 3, 4), true, Vec2(5, 6), Size(7, 8));
  ValueMap info;
  info["key"] = Value(3);
  AnimationFrame* frame = AnimationFrame::create(sprite, 1.5f, info);
  AnimationFrame* copy = frame->clone();
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->getFrame(), nullptr);
  EXPECT_NE(copy->getFrame(), sprite);
  EXPECT_TRUE(copy->getFrame()->getRectInPixels().equals(sprite->getRectInPixels()));
  EXPECT_TRUE(copy->getFrame()->isRotated());
  EXPECT_TRUE(copy->getFrame()->getOffsetInPixels().equals(sprite->getOffsetInPixels()));
  EXPECT_FLOAT_EQ(copy->getDelayUnits(), 1.5f);
  EXPECT_EQ(copy->getUserInfo().at("key").asInt(), 3);

  // Re-initialising with its own user info keeps it.
  frame->init(sprite, 2.0f, frame->getUserInfo());
  EXPECT_EQ(frame->getUserInfo().at("key").asInt(), 3);
}

// No animation is ever added to the cache here, so a named lookup and an empty one both give null.
TEST_F(AnimationTest, TheAnimationCacheFindsNothing) {
  EXPECT_EQ(AnimationCache::getInstance()->getAnimation("dig"), nullptr);
  EXPECT_EQ(AnimationCache::getInstance()->getAnimation(""), nullptr);
}

}  // namespace
}  // namespace mirelo::test
