/*
 * Runs interval actions against real nodes and checks the node's position, scale and rotation
 * after chosen frames. The fixture makes its own ActionManager and a plain node; run adds an
 * action for that node, and frames feeds frame times to the manager one update at a time. The
 * first frame after an action is added shows progress 0, which is why most frame lists begin with
 * 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/scene/ActionManager.h"
#include "mirelo/scene/CallFunc.h"
#include "mirelo/scene/MoveBy.h"
#include "mirelo/scene/MoveTo.h"
#include "mirelo/scene/Node.h"
#include "mirelo/scene/RepeatForever.h"
#include "mirelo/scene/RotateBy.h"
#include "mirelo/scene/ScaleTo.h"
#include "mirelo/scene/Sequence.h"

// Interval actions acting on real nodes, stepped by an action manager of their own as the director
// would step them: one update per frame with the frame's time.
namespace mirelo {
namespace {

// The smallest concrete Node: made with new and autoreleased into the current pool.
class PlainNode : public Node {
 public:
  static PlainNode* create() {
    auto* node = new PlainNode();
    node->autorelease();
    return node;
  }
};

class NodeActionTest : public ::testing::Test {
 protected:
  // The manager comes from new and is not autoreleased, so the destructor releases it itself.
  NodeActionTest() : manager_(new ActionManager()), node_(PlainNode::create()) {}
  ~NodeActionTest() override { manager_->release(); }

  void run(Action* action) { manager_->addAction(action, node_, false); }
  void frames(std::initializer_list<float> dts) {
    for (float dt : dts) manager_->update(dt);
  }

  // Declared before manager_ and node_, so the pool already exists when node_ is created and
  // autoreleased in the constructor.
  AutoreleasePool pool_{"NodeActionTest"};
  ActionManager* manager_;
  PlainNode* node_;
};

void expectPosition(const Node* node, float x, float y, float z) {
  const Vec3 p = node->getPosition3D();
  EXPECT_NEAR(p.x, x, 1e-4f);
  EXPECT_NEAR(p.y, y, 1e-4f);
  EXPECT_NEAR(p.z, z, 1e-4f);
}

// Each move adds its own change to wherever the node is, so a move to (100, 0) and a move by (10,
// 0, 0) running together end at 110. A 0 s frame plus eight 0.25 s frames give 2 s, enough for the
// 1 s moves and for the 2 s one in the last case.
TEST_F(NodeActionTest, MovesRunningTogetherSumTheirPaths) {
  struct Case {
    const char* name;
    Vec3 start;
    std::vector<Action*> (*make)();
    Vec3 end;
  };
  const Case cases[] = {
      {"two moves by", Vec3(0, 0, 0),
       [] {
         return std::vector<Action*>{MoveBy::create(1, Vec3(100, 0, 0)), MoveBy::create(1, Vec3(0, 50, 0))};
       },
       Vec3(100, 50, 0)},
      {"a move to and a move by", Vec3(0, 0, 0),
       [] {
         return std::vector<Action*>{MoveTo::create(1, Vec2(100, 0)), MoveBy::create(1, Vec3(10, 0, 0))};
       },
       Vec3(110, 0, 0)},
      {"a move by and a move to, the other way round", Vec3(0, 0, 0),
       [] {
         return std::vector<Action*>{MoveBy::create(1, Vec3(10, 0, 0)), MoveTo::create(1, Vec2(100, 0))};
       },
       Vec3(110, 0, 0)},
      {"a 2D move to brings z to 0", Vec3(5, 5, 8),
       [] { return std::vector<Action*>{MoveTo::create(1, Vec2(20, 40))}; }, Vec3(20, 40, 0)},
      {"a 3D move by", Vec3(1, 2, 3),
       [] { return std::vector<Action*>{MoveBy::create(2, Vec3(-1, -2, -3))}; }, Vec3(0, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    node_->setPosition3D(c.start);
    for (Action* action : c.make()) run(action);
    frames({0, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f});
    expectPosition(node_, c.end.x, c.end.y, c.end.z);
    // Finished actions are removed from the manager, so the next case starts with none.
    EXPECT_EQ(manager_->getNumberOfRunningActionsInTarget(node_), 0u);
  }
}

TEST_F(NodeActionTest, AMoveStepsAtSixtyFramesASecondEndsExactlyAtItsTarget) {
  // 1/60 s is not exact in binary: a move that folds the node's own position into its start on every
  // frame picks up rounding as it goes. Where nothing else moves the node, the end is start + delta.
  const struct {
    Vec3 start;
    Vec3 delta;
  } cases[] = {
      {Vec3(0, 0, 0), Vec3(100, 0, 0)},
      {Vec3(123.4f, 0.7f, 0), Vec3(100, -37.5f, 0)},
      {Vec3(-1000.3f, 515.9f, 2.5f), Vec3(100, 333.3f, -1)},
      {Vec3(1919.99f, 1079.5f, 0), Vec3(-640.25f, -12.125f, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start.x << "," << c.start.y);
    node_->setPosition3D(c.start);
    run(MoveBy::create(1, c.delta));
    // 60 frames of 1/60 s, plus the ignored first frame, should finish a 1 s move; the 65-frame
    // limit leaves room for rounding, and the loop stops as soon as the manager has nothing left.
    for (int frame = 0; frame < 65 && manager_->getNumberOfRunningActionsInTarget(node_) > 0; ++frame) {
      frames({frame == 0 ? 0.0f : 1.0f / 60});
    }
    ASSERT_EQ(manager_->getNumberOfRunningActionsInTarget(node_), 0u);
    const Vec3 end = node_->getPosition3D();
    // Exact float equality on purpose: the end has to be start + delta with no drift left over.
    EXPECT_EQ(end.x, c.start.x + c.delta.x);
    EXPECT_EQ(end.y, c.start.y + c.delta.y);
    EXPECT_EQ(end.z, c.start.z + c.delta.z);
  }
}

// At half time x is 50 and y is 0. After the nudge to y = 30, the remaining half adds its 50 in x
// and no change in y, so y stays at 30.
TEST_F(NodeActionTest, AMoveKeepsWhatTheGameMovedMeanwhile) {
  run(MoveTo::create(1, Vec2(100, 0)));
  frames({0, 0.5f});
  expectPosition(node_, 50, 0, 0);
  node_->setPosition(Vec2(50, 30));  // the game nudges the node mid-move
  frames({0.5f});
  expectPosition(node_, 100, 30, 0);
}

// From (10, 20, 4) to the 2D target (30, 0), z heads to 0, so at half time the node is at (20, 10,
// 2).
TEST_F(NodeActionTest, MoveToIsHalfWayAtHalfTime) {
  node_->setPosition3D(Vec3(10, 20, 4));
  run(MoveTo::create(2, Vec2(30, 0)));
  frames({0});
  expectPosition(node_, 10, 20, 4);  // the first frame shows progress 0
  frames({1});
  expectPosition(node_, 20, 10, 2);
}

TEST_F(NodeActionTest, CallFuncAfterAMoveSeesTheNodeAtItsEnd) {
  std::vector<Vec3> seen;
  run(Sequence::create(MoveTo::create(0.5f, Vec2(100, 40)),
                       CallFunc::create([&] { seen.push_back(node_->getPosition3D()); }), nullptr));
  frames({0, 0.25f});
  EXPECT_TRUE(seen.empty());
  frames({0.25f});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FLOAT_EQ(seen[0].x, 100);
  EXPECT_FLOAT_EQ(seen[0].y, 40);
  EXPECT_EQ(manager_->getNumberOfRunningActionsInTarget(node_), 0u);
  frames({0.25f});
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(NodeActionTest, ShotAndReturnVisitBothEnds) {
  // Out and back, as the claw does: the turning point is reached exactly even on a long frame.
  std::vector<Vec3> seen;
  auto note = [&] { seen.push_back(node_->getPosition3D()); };
  run(Sequence::create(MoveTo::create(1, Vec2(0, -300)), CallFunc::create(note),
                       MoveTo::create(1, Vec2(0, 0)), CallFunc::create(note)));
  // After 1.4 s the first move has ended and the first call saw y = -300. The return move is 0.4
  // of the way, so y = -300 + 0.4 * 300 = -180.
  frames({0, 0.7f, 0.7f});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FLOAT_EQ(seen[0].y, -300);
  expectPosition(node_, 0, -180, 0);
  // 2.1 s passes the 2 s end, so the return move finishes and the second call sees y = 0.
  frames({0.7f});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FLOAT_EQ(seen[1].y, 0);
}

// The node starts at scales 0.5, 0.5 and 5, and at half time each scale is the midpoint of its
// start and end. The two-argument form takes z to 1.
TEST_F(NodeActionTest, ScaleToReachesItsEndScales) {
  struct Case {
    const char* name;
    ScaleTo* (*make)();
    float x, y, z;
  };
  const Case cases[] = {
      {"one scale for all axes", [] { return ScaleTo::create(1, 2); }, 2, 2, 2},
      {"x and y; z back to 1", [] { return ScaleTo::create(1, 2, 3); }, 2, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    node_->setScaleX(0.5f);
    node_->setScaleY(0.5f);
    node_->setScaleZ(5);
    run(c.make());
    frames({0, 0.5f});
    EXPECT_FLOAT_EQ(node_->getScaleX(), 0.5f + (c.x - 0.5f) / 2);
    EXPECT_FLOAT_EQ(node_->getScaleY(), 0.5f + (c.y - 0.5f) / 2);
    EXPECT_FLOAT_EQ(node_->getScaleZ(), 5 + (c.z - 5) / 2);
    frames({0.5f});
    EXPECT_FLOAT_EQ(node_->getScaleX(), c.x);
    EXPECT_FLOAT_EQ(node_->getScaleY(), c.y);
    EXPECT_FLOAT_EQ(node_->getScaleZ(), c.z);
  }
}

// A single angle turns both skew angles by 30 degrees even when they differ, for example 10 and 20
// become 40 and 50.
TEST_F(NodeActionTest, RotateByTurnsRotationOrEachSkewAngle) {
  struct Case {
    const char* name;
    float skewX, skewY;
    RotateBy* (*make)();
    float endX, endY;
  };
  const Case cases[] = {
      {"equal skews turn together", 10, 10, [] { return RotateBy::create(1, 30); }, 40, 40},
      {"different skews turn separately", 10, 20, [] { return RotateBy::create(1, 30); }, 40, 50},
      {"separate deltas", 0, 0, [] { return RotateBy::create(1, 30, -15); }, 30, -15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    node_->setRotationSkewX(c.skewX);
    node_->setRotationSkewY(c.skewY);
    run(c.make());
    frames({0, 0.5f, 0.5f});
    EXPECT_FLOAT_EQ(node_->getRotationSkewX(), c.endX);
    EXPECT_FLOAT_EQ(node_->getRotationSkewY(), c.endY);
  }
}

// Half of (20, 40, 60) added to (10, 0, 0) gives (20, 20, 30).
TEST_F(NodeActionTest, RotateBy3DTurnsAboutEachAxis) {
  node_->setRotation3D(Vec3(10, 0, 0));
  run(RotateBy::create(2, Vec3(20, 40, 60)));
  frames({0, 1});
  const Vec3 half = node_->getRotation3D();
  EXPECT_NEAR(half.x, 20, 1e-4f);
  EXPECT_NEAR(half.y, 20, 1e-4f);
  EXPECT_NEAR(half.z, 30, 1e-4f);
}

// 90 degrees per 1 s pass: 0.8 s gives 72 degrees. From 1.2 s, the 2.5 s frame finishes the
// current pass at 180 and skips one whole pass without turning, then 0.7 of the next pass adds 63.
TEST_F(NodeActionTest, RepeatedRotationStaysInPhaseWithTime) {
  run(RepeatForever::create(RotateBy::create(1, 90)));
  frames({0, 0.4f, 0.4f});
  EXPECT_NEAR(node_->getRotation(), 72, 1e-3f);
  frames({0.4f});  // 1.2 s: the second pass is 0.2 s in
  EXPECT_NEAR(node_->getRotation(), 90 + 18, 1e-3f);
  frames({2.5f});  // 3.7 s: whole passes inside one frame are dropped, the phase is kept
  EXPECT_NEAR(node_->getRotation(), 180 + 63, 1e-3f);
  EXPECT_EQ(manager_->getNumberOfRunningActionsInTarget(node_), 1u);
}

// The clone starts from other's position at (100, 100) and still ends at (10, 10), while the
// original finishes its second half on node_.
TEST_F(NodeActionTest, CloneStartsFromTheNewTargetAndReverseUndoes) {
  auto* other = PlainNode::create();
  other->setPosition(Vec2(100, 100));
  MoveTo* move = MoveTo::create(1, Vec2(10, 10));
  run(move);
  frames({0, 0.5f});
  manager_->addAction(move->clone(), other, false);
  frames({0, 0.5f, 0.5f});
  expectPosition(node_, 10, 10, 0);
  expectPosition(other, 10, 10, 0);

  // The reversed one-action sequence moves by (-5, -6, -7), so from (10, 10, 0) the node ends at
  // (5, 4, -7).
  run(Sequence::create(MoveBy::create(1, Vec3(5, 6, 7)), nullptr)->reverse());
  frames({0, 1});
  expectPosition(node_, 5, 4, -7);

  // MoveTo and ScaleTo have no reverse, while a reversed RotateBy negates both skew deltas.
  EXPECT_EQ(MoveTo::create(1, Vec2(1, 2))->reverse(), nullptr);
  EXPECT_EQ(ScaleTo::create(1, 2)->reverse(), nullptr);
  RotateBy* unturn = RotateBy::create(1, 30, 10)->reverse();
  node_->setRotationSkewX(0);
  node_->setRotationSkewY(0);
  run(unturn);
  frames({0, 1});
  EXPECT_FLOAT_EQ(node_->getRotationSkewX(), -30);
  EXPECT_FLOAT_EQ(node_->getRotationSkewY(), -10);
}

}  // namespace
}  // namespace mirelo
