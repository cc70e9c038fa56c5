/*
 * Checks single-node geometry: where the node-to-parent matrix sends content points under anchor,
 * position, rotation, scale and skew settings. It then checks how parent chains compose into world
 * space and back, and how rotation survives a round trip through a quaternion. Further tests check
 * that setters rebuild the cached matrix only when a value changes, and that a normalized position
 * is resolved against the parent during a visit. Points go through the matrix with w = 1 so
 * translation applies, and results are compared within kTol.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mirelo/foundation/AutoreleasePool.h"
#include "tests/mirelo/scene/SceneTestSupport.h"

namespace mirelo {
namespace {

using testing::TestNode;

class NodeTransformTest : public ::testing::Test {
 protected:
  AutoreleasePool pool_{"node transform test"};
};

// Applies the node-to-parent matrix to a content point with w = 1, so the translation column
// counts. z is 0 on the way in and dropped on the way out.
Vec2 toParent(const Node* node, Vec2 p) {
  Vec3 out;
  node->getNodeToParentTransform().transformVector(p.x, p.y, 0, 1, &out);
  return Vec2(out.x, out.y);
}

// Results of trigonometry and matrix products are compared within this tolerance.
constexpr float kTol = 1e-3f;

// Evaluates actual only once and names it in a failure. The do-while lets the macro stand as a
// single statement.
#define EXPECT_VEC2_NEAR(actual, ex, ey)      \
  do {                                        \
    const Vec2 v_ = (actual);                 \
    EXPECT_NEAR(v_.x, (ex), kTol) << #actual; \
    EXPECT_NEAR(v_.y, (ey), kTol) << #actual; \
  } while (0)

// One recipe case: a setup step, one content point, and where the node-to-parent transform must
// put that point.
struct TransformCase {
  const char* label;
  void (*setUp)(Node*);
  Vec2 local;     // a point of the node's content
  Vec2 inParent;  // where it lands in the parent
};

class NodeTransformRecipeTest : public NodeTransformTest,
                                public ::testing::WithParamInterface<TransformCase> {};

TEST_P(NodeTransformRecipeTest, MapsContentPointsIntoTheParent) {
  const TransformCase& c = GetParam();
  auto* node = TestNode::create();
  c.setUp(node);
  EXPECT_VEC2_NEAR(toParent(node, c.local), c.inParent.x, c.inParent.y);
}

INSTANTIATE_TEST_SUITE_P(
    Recipe, NodeTransformRecipeTest,
    ::testing::Values(
        TransformCase{"AnchorCentre",
                      [](Node* n) {
                        // Anchor (0.5, 0.5) on a 100 by 50 size is the content point (50, 25),
                        // which lands on the position. The content origin therefore sits at (200 -
                        // 50, 100 - 25) = (150, 75).
                        n->setContentSize(Size(100, 50));
                        n->setAnchorPoint(Vec2(0.5f, 0.5f));
                        n->setPosition(200, 100);
                      },
                      {0, 0},
                      {150, 75}},
        TransformCase{"IgnoreAnchor",
                      [](Node* n) {
                        n->setContentSize(Size(100, 50));
                        n->setAnchorPoint(Vec2(0.5f, 0.5f));
                        n->setPosition(200, 100);
                        // With the anchor ignored for position, the content origin itself lands on
                        // (200, 100).
                        n->setIgnoreAnchorPointForPosition(true);
                      },
                      {0, 0},
                      {200, 100}},
        TransformCase{"RotationIsClockwise", [](Node* n) { n->setRotation(90); }, {1, 0}, {0, -1}},
        TransformCase{"RotationAboutTheAnchor",
                      [](Node* n) {
                        n->setContentSize(Size(10, 10));
                        n->setAnchorPoint(Vec2(0.5f, 0.5f));
                        n->setPosition(20, 20);
                        // Point (10, 5) is 5 right of the anchor (5, 5). A clockwise quarter turn
                        // sends it 5 below the anchor, which sits at (20, 20), giving (20, 15).
                        n->setRotation(90);
                      },
                      {10, 5},
                      {20, 15}},
        TransformCase{"ScaleAboutTheAnchor",
                      [](Node* n) {
                        n->setContentSize(Size(10, 10));
                        n->setAnchorPoint(Vec2(0.5f, 0.5f));
                        n->setPosition(20, 20);
                        // Point (10, 10) is (5, 5) from the anchor. Scaled by (2, 3) that becomes
                        // (10, 15), landing at (30, 35).
                        n->setScale(2, 3);
                      },
                      {10, 10},
                      {30, 35}},
        // Turned back to 0 degrees the node takes the unrotated path again: mirrored, stretched, off-centre.
        TransformCase{"MirroredAboutAnOffCentreAnchorAfterTurningBack",
                      [](Node* n) {
                        n->setContentSize(Size(8, 4));
                        // Anchor (0.25, 1) on an 8 by 4 size is (2, 4), so point (8, 0) is (6, -4)
                        // from it. Scaled by (-1, 2) that is (-6, -8), and placed at (5, 7) it
                        // gives (-1, -1).
                        n->setAnchorPoint(Vec2(0.25f, 1));
                        n->setPosition(5, 7);
                        n->setRotation(90);
                        n->setRotation(0);
                        n->setScale(-1, 2);
                      },
                      {8, 0},
                      {-1, -1}},
        TransformCase{"SkewX", [](Node* n) { n->setSkewX(45); }, {0, 10}, {10, 10}},
        TransformCase{"SkewYWithAnchor",
                      [](Node* n) {
                        n->setContentSize(Size(10, 10));
                        n->setAnchorPoint(Vec2(0.5f, 0.5f));
                        n->setPosition(20, 20);
                        // Skew adds tan 45 = 1 times the other coordinate. For SkewX, (0, 10)
                        // becomes (10, 10). Here (10, 5) is (5, 0) from the anchor and becomes (5,
                        // 5), landing at (25, 25).
                        n->setSkewY(45);
                      },
                      {10, 5},
                      {25, 25}},
        // Rotation-skew X turns the node's Y axis only: a shear along X.
        TransformCase{
            "RotationSkewXLeavesTheXAxis", [](Node* n) { n->setRotationSkewX(30); }, {1, 0}, {1, 0}},
        TransformCase{"RotationSkewXTurnsTheYAxis",
                      [](Node* n) { n->setRotationSkewX(30); },
                      {0, 1},
                      {0.5f, 0.8660254f}},
        TransformCase{"RotationSkewYTurnsTheXAxis",
                      [](Node* n) { n->setRotationSkewY(30); },
                      {1, 0},
                      {0.8660254f, -0.5f}}),
    [](const ::testing::TestParamInfo<TransformCase>& info) { return std::string(info.param.label); });

TEST_F(NodeTransformTest, ParentChainsComposeIntoWorldSpace) {
  auto* root = TestNode::create();
  auto* parent = TestNode::create();
  auto* child = TestNode::create();
  root->addChild(parent);
  parent->addChild(child);
  // Child point (1, 0) is (6, 0) in the parent, (12, 0) after the scale of 2, (0, -12) after the
  // clockwise quarter turn, and (100, -12) after the root's offset. The inverse conversions must
  // bring that back to (1, 0).
  root->setPosition(100, 0);
  parent->setScale(2);
  parent->setRotation(90);
  child->setPosition(5, 0);

  EXPECT_VEC2_NEAR(child->convertToWorldSpace(Vec2(1, 0)), 100, -12);
  EXPECT_VEC2_NEAR(child->convertToNodeSpace(Vec2(100, -12)), 1, 0);
  AffineTransform affine = child->getNodeToWorldAffineTransform();
  EXPECT_VEC2_NEAR(pointApplyAffineTransform(Vec2(1, 0), affine), 100, -12);
  EXPECT_VEC2_NEAR(pointApplyAffineTransform(Vec2(100, -12), child->getWorldToNodeAffineTransform()), 1, 0);

  const Rect box = parent->getBoundingBox();
  // A node with zero content size has a zero-width box whatever its scale and rotation.
  EXPECT_NEAR(box.size.width, 0, kTol);  // no content size

  child->setContentSize(Size(4, 2));
  // The child's box is in the parent's space: at the child's x position of 5, with its unscaled,
  // unrotated 4 by 2 size.
  const Rect childBox = child->getBoundingBox();
  EXPECT_NEAR(childBox.origin.x, 5, kTol);
  EXPECT_NEAR(childBox.size.width, 4, kTol);
  EXPECT_NEAR(childBox.size.height, 2, kTol);
}

TEST_F(NodeTransformTest, SetRotationStraightensANodeSkewedOnlyInY) {
  auto* node = TestNode::create();
  node->setRotationSkewY(30);
  // Building the matrix here leaves it clean. The Y axis back on (0, 1) then shows that
  // setRotation(0) both zeroed the Y rotation-skew and forced a rebuild.
  node->getNodeToParentTransform();
  node->setRotation(0);  // rotation-skew X is already 0
  EXPECT_EQ(node->getRotationSkewY(), 0);
  EXPECT_VEC2_NEAR(toParent(node, Vec2(0, 1)), 0, 1);
}

TEST_F(NodeTransformTest, AnglesComeBackFromAQuaternionInEveryQuadrant) {
  // Each angle must come back as both the rotation and the Y rotation-skew, and the unit X axis
  // must land where the source node puts it.
  for (float degrees : {30.f, 90.f, 135.f, 179.f, -135.f}) {
    auto* source = TestNode::create();
    source->setRotation(degrees);
    auto* node = TestNode::create();
    node->setRotationQuat(source->getRotationQuat());
    EXPECT_NEAR(node->getRotation(), degrees, 1e-2) << degrees;
    EXPECT_NEAR(node->getRotationSkewY(), degrees, 1e-2) << degrees;
    EXPECT_VEC2_NEAR(toParent(node, Vec2(1, 0)), toParent(source, Vec2(1, 0)).x,
                     toParent(source, Vec2(1, 0)).y);
  }
  // A quaternion whose pitch sine rounds past 1 must not give NaN.
  auto* node = TestNode::create();
  const float h = 0.7072f;  // 2 h^2 = 1.0003
  node->setRotationQuat(Quaternion(0, h, 0, h));
  EXPECT_FALSE(std::isnan(node->getRotation3D().y));
  EXPECT_NEAR(node->getRotation3D().y, 90, 1e-2);
}

TEST_F(NodeTransformTest, SettersMarkDirtyOnlyOnChange) {
  auto* node = TestNode::create();
  node->setPosition(10, 20);
  const Mat4& first = node->getNodeToParentTransform();
  // m[12] holds the X translation, 10 here.
  const float tx = first.m[12];
  // Change the cache behind the node's back: an unchanged setter must not rebuild it.
  node->setNodeToParentTransform(Mat4());
  node->setPosition(10, 20);
  node->setScale(1);
  node->setContentSize(Size(1e-8f, 1e-8f));  // within the float epsilon of (0, 0)
  node->setAnchorPoint(Vec2(0, 0));
  // A value still 0 shows that none of the unchanged setters rebuilt the matrix over the planted
  // identity.
  EXPECT_EQ(node->getNodeToParentTransform().m[12], 0);
  node->setPosition(10, 21);
  // Changing Y forces a rebuild, which restores the X translation of 10.
  EXPECT_EQ(node->getNodeToParentTransform().m[12], tx);
  // The tiny size was never stored.
  EXPECT_EQ(node->getContentSize().width, 0);

  node->setScale(2, 3);
  // With different X and Y scales, getScale reports the X value.
  EXPECT_EQ(node->getScale(), 2);
}

TEST_F(NodeTransformTest, NormalizedPositionFollowsTheParentAndIsSkippedWithoutOne) {
  auto* parent = TestNode::create();
  parent->setContentSize(Size(200, 100));
  auto* child = TestNode::create();
  parent->addChild(child);
  // Resolved during the visit as (0.5 * 200, 0.25 * 100) = (100, 25).
  child->setNormalizedPosition(Vec2(0.5f, 0.25f));
  parent->visit(nullptr, Mat4(), 0);
  EXPECT_VEC2_NEAR(child->getPosition(), 100, 25);

  // Widening the parent moves the child on the next visit, to 0.5 * 400 = 200.
  parent->setContentSize(Size(400, 100));
  parent->visit(nullptr, Mat4(), 0);
  EXPECT_VEC2_NEAR(child->getPosition(), 200, 25);

  // A root with a normalized position has no parent to measure against: it keeps its position.
  auto* root = TestNode::create();
  root->setPosition(7, 8);
  root->setNormalizedPosition(Vec2(0.5f, 0.5f));
  root->visit(nullptr, Mat4(), 0);
  EXPECT_VEC2_NEAR(root->getPosition(), 7, 8);
}

}  // namespace
}  // namespace mirelo
