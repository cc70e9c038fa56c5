// The hooks between nodes and physics bodies: attaching and detaching, the anchor a body holds, the setters
// that tell the world, the visit that follows the body, the push of a node's transform into its body, and
// bodies joining and leaving a scene's world with their nodes.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/scene/PhysicsBody.h"
#include "mirelo/scene/PhysicsWorld.h"
#include "mirelo/scene/Scene.h"
#include "tests/mirelo/scene/SceneTestSupport.h"

namespace mirelo {
namespace {

using testing::LogCapture;
using testing::RecordingNode;
using testing::RecordingProtectedNode;
using testing::TestNode;

class NodePhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_ = Scene::create();
    scene_->retain();
    world_ = new PhysicsWorld();
    scene_->setPhysicsWorld(world_);
  }
  // The scene deletes its world before its children let their bodies go.
  void TearDown() override { scene_->release(); }

  static TestNode* withBody(const char* name) {
    TestNode* node = TestNode::create(name);
    node->setPhysicsBody(PhysicsBody::create());
    return node;
  }
  void visitScene() { scene_->visit(nullptr, Mat4::IDENTITY, 0); }

  AutoreleasePool pool_{"node physics test"};
  Scene* scene_ = nullptr;
  PhysicsWorld* world_ = nullptr;
};

TEST_F(NodePhysicsTest, ABodyHoldsTheAnchorAtTheCentreUntilItIsDetached) {
  auto* node = TestNode::create("node");
  node->setContentSize(Size(40, 20));
  scene_->addChild(node);
  auto* body = PhysicsBody::create();

  node->setPhysicsBody(body);
  EXPECT_EQ(node->getPhysicsBody(), body);
  EXPECT_EQ(body->getNode(), node);
  EXPECT_EQ(body->getWorld(), world_);  // the world of the node's scene
  EXPECT_TRUE(node->getAnchorPoint().equals(Vec2(0.5f, 0.5f)));
  EXPECT_TRUE(node->getAnchorPointInPoints().equals(Vec2(20, 10)));
  {
    LogCapture log;
    node->setAnchorPoint(Vec2(0, 0));  // refused without a word, as node operations are
    EXPECT_TRUE(node->getAnchorPoint().equals(Vec2(0.5f, 0.5f)));
    EXPECT_TRUE(node->getAnchorPointInPoints().equals(Vec2(20, 10)));
    EXPECT_TRUE(LogCapture::lines().empty());
  }

  node->setPhysicsBody(nullptr);
  EXPECT_EQ(node->getPhysicsBody(), nullptr);
  EXPECT_EQ(body->getNode(), nullptr);
  EXPECT_EQ(body->getWorld(), nullptr);
  EXPECT_TRUE(world_->getBodies().empty());
  EXPECT_EQ(body->getReferenceCount(), 1u);  // only the pool's is left
  node->setAnchorPoint(Vec2(0, 0));
  EXPECT_TRUE(node->getAnchorPoint().equals(Vec2(0, 0)));
}

TEST_F(NodePhysicsTest, ABodyTakenFromTheOnlyNodeHoldingItSurvivesTheMove) {
  auto* first = TestNode::create("first");
  auto* second = TestNode::create("second");
  first->retain();
  second->retain();
  auto* body = PhysicsBody::create();
  first->setPhysicsBody(body);
  // The first node now holds the body's only reference; giving it the same body again changes nothing.
  pool_.clear();
  first->setPhysicsBody(body);
  ASSERT_EQ(body->getReferenceCount(), 1u);

  second->setPhysicsBody(body);
  EXPECT_EQ(first->getPhysicsBody(), nullptr);
  EXPECT_EQ(second->getPhysicsBody(), body);
  EXPECT_EQ(body->getNode(), second);
  EXPECT_EQ(body->getReferenceCount(), 1u);

  // A node that goes takes its body out of the world.
  world_->addBody(body);
  second->release();
  EXPECT_TRUE(world_->getBodies().empty());
  first->release();
}

TEST_F(NodePhysicsTest, MovingScalingAndTurningTellTheWorldOtherChangesDoNot) {
  const struct {
    const char* name;
    std::function<void(Node*)> change;
    bool tellsWorld;
  } cases[] = {
      {"setPosition", [](Node* n) { n->setPosition(Vec2(1, 2)); }, true},
      {"setPositionX", [](Node* n) { n->setPositionX(1); }, true},
      {"setPositionY", [](Node* n) { n->setPositionY(1); }, true},
      {"setPosition3D", [](Node* n) { n->setPosition3D(Vec3(1, 2, 3)); }, true},
      {"setNormalizedPosition", [](Node* n) { n->setNormalizedPosition(Vec2(0.5f, 0.5f)); }, true},
      {"setScale", [](Node* n) { n->setScale(2); }, true},
      {"setScale x y", [](Node* n) { n->setScale(2, 3); }, true},
      {"setScaleX", [](Node* n) { n->setScaleX(2); }, true},
      {"setScaleY", [](Node* n) { n->setScaleY(2); }, true},
      {"setRotation", [](Node* n) { n->setRotation(30); }, true},
      {"setPosition to where it is", [](Node* n) { n->setPosition(n->getPosition()); }, false},
      {"setPositionZ", [](Node* n) { n->setPositionZ(3); }, false},
      {"setScaleZ", [](Node* n) { n->setScaleZ(2); }, false},
      {"setSkewX", [](Node* n) { n->setSkewX(10); }, false},
      {"setRotationSkewX", [](Node* n) { n->setRotationSkewX(10); }, false},
      {"setContentSize", [](Node* n) { n->setContentSize(Size(5, 5)); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Node* node = withBody("node");
    scene_->addChild(node);
    world_->step(0);  // nothing pending
    c.change(node);
    EXPECT_EQ(world_->areBodyTransformsDirty(), c.tellsWorld);
    scene_->removeChild(node);
  }
}

TEST_F(NodePhysicsTest, AVisitTakesTheBodysPlaceAndRotationIntoTheParentsSpace) {
  auto* parent = TestNode::create("parent");
  parent->setPosition(100, 50);
  parent->setRotation(90);
  auto* child = TestNode::create("child");
  parent->addChild(child);
  scene_->addChild(parent);
  auto* body = PhysicsBody::create();
  child->setPhysicsBody(body);
  body->setPosition(Vec2(100, 40));
  body->setRotation(120);
  world_->step(0);

  visitScene();
  // 10 below the parent's origin in the world is 10 along its X axis, which points down.
  EXPECT_NEAR(child->getPositionX(), 10, 1e-4);
  EXPECT_NEAR(child->getPositionY(), 0, 1e-4);
  EXPECT_NEAR(child->getRotation(), 30, 1e-4);
  Vec3 drawnAt;
  child->getModelViewTransform().transformVector(0, 0, 0, 1, &drawnAt);
  EXPECT_NEAR(drawnAt.x, 100, 1e-4);
  EXPECT_NEAR(drawnAt.y, 40, 1e-4);
  EXPECT_FALSE(world_->areBodyTransformsDirty());  // following the body is no news for the world

  child->setPhysicsBody(nullptr);
  child->setPosition(5, 5);
  visitScene();
  EXPECT_TRUE(child->getPosition().equals(Vec2(5, 5)));
}

TEST_F(NodePhysicsTest, ASyncPushesWorldPlacesIntoTheBodiesAndLeavesTheFlagsToTheVisit) {
  auto* parent = TestNode::create("parent");
  parent->setPosition(100, 50);
  parent->setScale(2);
  auto* child = RecordingNode::create("child", nullptr);
  child->setAnchorPoint(Vec2(0.5f, 0.5f));  // where a body holds it: attaching changes nothing
  child->setPosition(10, 5);
  child->setRotation(30);
  child->setScale(1.5f);
  auto* grandchild = TestNode::create("grandchild");
  grandchild->setAnchorPoint(Vec2(0.5f, 0.5f));
  grandchild->setPosition(4, 0);
  child->addChild(grandchild);
  parent->addChild(child);
  scene_->addChild(parent);
  visitScene();  // every transform flag is down now

  // Bodies attached after the visit: their nodes' transforms must reach them all the same.
  child->setPhysicsBody(PhysicsBody::create());
  grandchild->setPhysicsBody(PhysicsBody::create());
  parent->syncPhysicsBodyTransform(Mat4::IDENTITY, 0, 1, 1);
  const PhysicsBody* childBody = child->getPhysicsBody();
  EXPECT_NEAR(childBody->getPosition().x, 120, 1e-4);
  EXPECT_NEAR(childBody->getPosition().y, 60, 1e-4);
  EXPECT_NEAR(childBody->getRotation(), 30, 1e-4);
  EXPECT_NEAR(childBody->getScaleX(), 2, 1e-5);  // 3 in the world, attached at 1.5
  EXPECT_NEAR(childBody->getScaleY(), 2, 1e-5);
  // (4, 0) scaled by 1.5, turned 30 degrees clockwise, placed at (10, 5), scaled by 2, placed at (100, 50).
  const PhysicsBody* grandchildBody = grandchild->getPhysicsBody();
  EXPECT_NEAR(grandchildBody->getPosition().x, 100 + 2 * (10 + 6 * std::cos(0.5235988f)), 1e-3);
  EXPECT_NEAR(grandchildBody->getPosition().y, 50 + 2 * (5 - 6 * std::sin(0.5235988f)), 1e-3);
  EXPECT_NEAR(grandchildBody->getRotation(), 30, 1e-4);
  EXPECT_NEAR(grandchildBody->getScaleX(), 3, 1e-5);

  // The visit takes back what the sync gave: nothing moves.
  visitScene();
  EXPECT_NEAR(child->getPositionX(), 10, 1e-4);
  EXPECT_NEAR(child->getPositionY(), 5, 1e-4);
  EXPECT_NEAR(child->getRotation(), 30, 1e-4);
  EXPECT_NEAR(grandchild->getPositionX(), 4, 1e-3);
  EXPECT_NEAR(grandchild->getPositionY(), 0, 1e-3);

  // A move pushed by a sync is still news to the visit that follows it, and only to that one.
  child->setPosition(20, 5);
  parent->syncPhysicsBodyTransform(Mat4::IDENTITY, 0, 1, 1);
  EXPECT_NEAR(childBody->getPosition().x, 140, 1e-4);
  visitScene();
  EXPECT_NE(child->lastDrawFlags & FLAGS_TRANSFORM_DIRTY, 0u);
  EXPECT_NEAR(child->getPositionX(), 20, 1e-4);
  visitScene();
  EXPECT_EQ(child->lastDrawFlags & FLAGS_TRANSFORM_DIRTY, 0u);
}

TEST_F(NodePhysicsTest, BodiesJoinAndLeaveTheScenesWorldWithTheirNodes) {
  auto* parent = TestNode::create("parent");
  Node* child = withBody("child");
  parent->addChild(child);
  Node* late = withBody("late");
  EXPECT_TRUE(world_->getBodies().empty());  // not in the scene yet

  scene_->addChild(parent);
  EXPECT_EQ(world_->getBodies().size(), 1u);
  child->addChild(late);  // an insertion below the scene
  EXPECT_EQ(world_->getBodies().size(), 2u);

  scene_->removeChild(parent, false);
  EXPECT_TRUE(world_->getBodies().empty());
  EXPECT_NE(late->getPhysicsBody(), nullptr);  // still attached, ready to come back
  scene_->addChild(parent);
  EXPECT_EQ(world_->getBodies().size(), 2u);
  scene_->removeAllChildren();
  EXPECT_TRUE(world_->getBodies().empty());

  // A widget's parts join the world of the scene above it, and a part that leaves takes its body along.
  auto* widget = RecordingProtectedNode::create("widget", nullptr);
  scene_->addChild(widget);
  Node* part = withBody("part");
  widget->addProtectedChild(part);
  EXPECT_EQ(part->getPhysicsBody()->getWorld(), world_);
  widget->removeProtectedChild(part, true);
  EXPECT_TRUE(world_->getBodies().empty());
}

// A body below a protected child, at any depth, is part of its ancestor's subtree: it joins the world when
// the ancestor enters the scene and leaves it when the ancestor leaves.
TEST_F(NodePhysicsTest, BodiesBelowProtectedChildrenJoinAndLeaveWithTheirAncestor) {
  enum Link { Ordinary, Protected };
  const struct {
    const char* what;
    bool middleKeepsParts;  // the middle node is a protected node
    // How the middle hangs below the top, and the leaf (with the body) below the middle.
    Link toMiddle, toLeaf;
  } cases[] = {
      {"a protected child's protected child", true, Protected, Protected},
      {"a protected child's ordinary child", false, Protected, Ordinary},
      {"an ordinary child's protected child", true, Ordinary, Protected},
  };
  const auto attach = [](Node* parent, Node* child, Link link) {
    if (link == Protected) {
      static_cast<RecordingProtectedNode*>(parent)->addProtectedChild(child);
    } else {
      parent->addChild(child);
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* top = RecordingProtectedNode::create("top", nullptr);
    Node* middle = c.middleKeepsParts ? static_cast<Node*>(RecordingProtectedNode::create("middle", nullptr))
                                      : TestNode::create("middle");
    Node* leaf = withBody("leaf");
    attach(middle, leaf, c.toLeaf);
    attach(top, middle, c.toMiddle);
    PhysicsBody* body = leaf->getPhysicsBody();
    ASSERT_EQ(body->getWorld(), nullptr);

    scene_->addChild(top);
    EXPECT_EQ(body->getWorld(), world_);
    scene_->removeChild(top, false);
    EXPECT_EQ(body->getWorld(), nullptr);
    EXPECT_TRUE(world_->getBodies().empty());

    // The same through a protected child's arrival below a node already in the scene, and a removal of all.
    auto* holder = RecordingProtectedNode::create("holder", nullptr);
    scene_->addChild(holder);
    holder->addProtectedChild(top);
    EXPECT_EQ(body->getWorld(), world_);
    scene_->removeAllChildren();
    EXPECT_EQ(body->getWorld(), nullptr);
    EXPECT_EQ(leaf->getPhysicsBody(), body);  // still attached, ready to come back
  }
}

}  // namespace
}  // namespace mirelo
