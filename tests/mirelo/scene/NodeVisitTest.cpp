/*
 * Checks how Node::visit walks a tree: draw order by local z, hidden subtrees, model-view
 * composition and dirty flags, camera-mask filtering, the protected children of ProtectedNode, and
 * colour and opacity cascading. Each test builds nodes that autorelease into the fixture's pool.
 * Recording nodes append "name:call" entries to log_, and draws() reduces that log to the names
 * that drew, in order. TearDown clears the static visiting camera so that a camera set by one test
 * cannot filter the visits of the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/scene/Camera.h"
#include "tests/mirelo/scene/SceneTestSupport.h"

namespace mirelo {
namespace {

using testing::CallLog;
using testing::RecordingNode;
using testing::RecordingProtectedNode;
using testing::TestNode;

class NodeVisitTest : public ::testing::Test {
 protected:
  // The visiting camera is static and shared by every node, so a camera left here would still
  // apply in later tests.
  void TearDown() override { Node::setVisitingCamera(nullptr); }
  // Returns the draw entries in log order with their suffix removed: "z5:draw" becomes "z5", and
  // entries such as "late:exit" are dropped.
  CallLog draws() const {
    CallLog result;
    for (const auto& call : log_) {
      // The size() > 5 test skips an entry that is only ":draw" or shorter, so compare never
      // starts before the beginning of the string.
      if (call.size() > 5 && call.compare(call.size() - 5, 5, ":draw") == 0)
        result.push_back(call.substr(0, call.size() - 5));
    }
    return result;
  }
  CallLog log_;
  // pool_ is declared after log_, so it is destroyed first, while the log that the recording nodes
  // point at still exists.
  AutoreleasePool pool_{"node visit test"};
};

// Insertion order is deliberately scrambled (z5 first), so the result shows that visit uses sorted
// z order: negative z values ascending, then the parent, then z 0 and above ascending.
TEST_F(NodeVisitTest, ChildrenBelowZeroDrawBeforeTheParentAndTheRestAfter) {
  auto* parent = RecordingNode::create("parent", &log_);
  parent->addChild(RecordingNode::create("z5", &log_), 5);
  parent->addChild(RecordingNode::create("z0", &log_), 0);
  parent->addChild(RecordingNode::create("m1", &log_), -1);
  parent->addChild(RecordingNode::create("m2", &log_), -2);
  // The renderer is passed as null because the recording draw overrides never use it; the flags
  // start at 0.
  parent->visit(nullptr, Mat4(), 0);
  EXPECT_EQ(draws(), (CallLog{"m2", "m1", "parent", "z0", "z5"}));
}

TEST_F(NodeVisitTest, AnInvisibleNodeHidesItsWholeSubtree) {
  auto* parent = RecordingNode::create("parent", &log_);
  auto* hidden = RecordingNode::create("hidden", &log_);
  parent->addChild(hidden);
  hidden->addChild(RecordingNode::create("under", &log_));
  // Visibility is switched off after the subtree is built, so it is read at visit time rather than
  // when children are added.
  hidden->setVisible(false);
  parent->visit(nullptr, Mat4(), 0);
  EXPECT_EQ(draws(), (CallLog{"parent"}));
}

// The child's model-view is base × parent × child: x is 100 + 10 + 0 = 110 in m[12], and y is 0 +
// 0 + 5 = 5 in m[13].
TEST_F(NodeVisitTest, ModelViewIsComposedOnlyWhenSomethingMoved) {
  auto* parent = RecordingNode::create("parent", &log_);
  auto* child = RecordingNode::create("child", &log_);
  parent->addChild(child);
  parent->setPosition(10, 0);
  child->setPosition(0, 5);
  Mat4 base;
  base.m[12] = 100;
  parent->visit(nullptr, base, 0);
  EXPECT_FLOAT_EQ(child->lastDrawTransform.m[12], 110);
  EXPECT_FLOAT_EQ(child->lastDrawTransform.m[13], 5);
  EXPECT_TRUE(child->lastDrawFlags & FLAGS_TRANSFORM_DIRTY);

  // Nothing changed: no dirty flag reaches draw, and the model-view is last frame's.
  parent->visit(nullptr, base, 0);
  // The second visit changes neither base nor positions, so no dirty bit reaches draw, and the
  // cached model-view still holds 110.
  EXPECT_EQ(child->lastDrawFlags & FLAGS_DIRTY_MASK, 0u);
  EXPECT_FLOAT_EQ(child->getModelViewTransform().m[12], 110);

  // The parent moves: the child's model-view follows.
  parent->setPosition(20, 0);
  parent->visit(nullptr, base, 0);
  // Only the parent moved, yet the child's x becomes 100 + 20 = 120 and its draw sees the
  // transform-dirty flag.
  EXPECT_FLOAT_EQ(child->lastDrawTransform.m[12], 120);
  EXPECT_TRUE(child->lastDrawFlags & FLAGS_TRANSFORM_DIRTY);
}

// A node only placed or scaled has its model-view made by a short product; anything else about it, or
// anything at all about its parent (turned, skewed, turned in 3D, in perspective), must still give the
// model-view of the full product, frame after frame as the child moves.
TEST_F(NodeVisitTest, ModelViewOfAMovedChildMatchesTheFullProductUnderAnyParent) {
  // A label for SCOPED_TRACE and a function that puts a fresh node into that shape.
  struct Shape {
    const char* name;
    void (*apply)(Node*);
  };
  const Shape parents[] = {
      {"plain", [](Node*) {}},
      {"turned", [](Node* n) { n->setRotation(30); }},
      {"skewed", [](Node* n) { n->setSkewX(20); }},
      {"turned in 3D",
       [](Node* n) {
         n->setRotation3D(Vec3(25, -40, 10));
         n->setPositionZ(-30);
       }},
      {"in perspective",
       [](Node* n) {
         Mat4 m;
         // In column-major storage m[3] lies in the bottom row, so w depends on x and the matrix
         // is projective; m[12] adds an x shift.
         m.m[3] = 0.002f;
         m.m[12] = 15;
         // This replaces the node's computed transform outright instead of deriving it from
         // position, rotation and scale.
         n->setNodeToParentTransform(m);
       }},
  };
  const Shape children[] = {
      {"placed", [](Node*) {}},
      {"mirrored and stretched", [](Node* n) { n->setScale(-1, 2.5f); }},
      {"turned", [](Node* n) { n->setRotation(-75); }},
      {"skewed", [](Node* n) { n->setSkewY(15); }},
      {"turned about x", [](Node* n) { n->setRotationSkewX(10); }},
      {"turned in 3D", [](Node* n) { n->setRotation3D(Vec3(0, 50, 0)); }},
      {"with an additional transform",
       [](Node* n) {
         Mat4 extra;
         // m[4] is row 0, column 1: a shear term that makes x depend on y.
         extra.m[4] = 0.5f;
         n->setAdditionalTransform(&extra);
       }},
  };
  Mat4 base;
  Mat4::createTranslation(-50, 20, 0, &base);
  for (const Shape& parentShape : parents) {
    for (const Shape& childShape : children) {
      SCOPED_TRACE(std::string(parentShape.name) + " parent, " + childShape.name + " child");
      auto* parent = TestNode::create();
      auto* child = TestNode::create();
      parent->addChild(child);
      parent->setPosition(200, 120);
      parentShape.apply(parent);
      child->setContentSize(Size(16, 16));
      child->setAnchorPoint(Vec2(0.5f, 0.5f));
      childShape.apply(child);
      // The second frame moves only the child, which checks that a model-view rebuilt for a mere
      // move still agrees with the full product.
      for (int frame = 0; frame < 2; ++frame) {
        child->setPosition(30.0f + 7 * frame, -12.0f + 3 * frame);
        parent->visit(nullptr, base, 0);
        // The expected matrix comes from each node's full node-to-parent transform multiplied with
        // base.
        const Mat4 expected = base * parent->getNodeToParentTransform() * child->getNodeToParentTransform();
        for (int i = 0; i < 16; ++i) {
          // The tolerance scales with the element, so an entry near 200 is allowed about 0.002 of
          // error while a zero entry is allowed 1e-5.
          EXPECT_NEAR(child->getModelViewTransform().m[i], expected.m[i],
                      1e-5f * (1 + std::fabs(expected.m[i])))
              << "frame " << frame << ", element " << i;
        }
      }
    }
  }
}

// The camera flag is 2. The parent (mask 2) draws and masked (mask 1) does not, yet its child
// under (mask 3, which shares bit 2) still draws: the mask is checked per node while the walk
// continues into the children.
TEST_F(NodeVisitTest, CameraMaskFiltersNodesButNotTheirChildren) {
  auto* camera = Camera::create();
  camera->setCameraFlag(2);
  Node::setVisitingCamera(camera);

  auto* parent = RecordingNode::create("parent", &log_);
  auto* masked = RecordingNode::create("masked", &log_);
  auto* under = RecordingNode::create("under", &log_);
  // The parent has no children yet, so the mask reaches only the parent; passing false on masked
  // keeps under untouched until its own mask is set.
  parent->setCameraMask(2);
  parent->addChild(masked);
  masked->addChild(under);
  masked->setCameraMask(1, false);
  under->setCameraMask(3);
  parent->visit(nullptr, Mat4(), 0);
  EXPECT_EQ(draws(), (CallLog{"parent", "under"}));

  // setCameraMask applies to the children unless told not to.
  parent->setCameraMask(4);
  // The default call propagates two levels, through masked down to under.
  EXPECT_EQ(under->getCameraMask(), 4);
}

TEST_F(NodeVisitTest, ProtectedChildrenInterleaveByZAndAMaskHidesTheirSubtree) {
  auto* widget = RecordingProtectedNode::create("widget", &log_);
  widget->addChild(RecordingNode::create("ordinary0", &log_), 0);
  widget->addProtectedChild(RecordingNode::create("protected0", &log_), 0);
  widget->addChild(RecordingNode::create("ordinary-1", &log_), -1);
  widget->addProtectedChild(RecordingNode::create("protected-1", &log_), -1);
  widget->visit(nullptr, Mat4(), 0);
  // At z -1 the ordinary child comes before the protected one, while at z 0 the protected one
  // comes first.
  EXPECT_EQ(draws(), (CallLog{"ordinary-1", "protected-1", "widget", "protected0", "ordinary0"}));

  auto* camera = Camera::create();
  camera->setCameraFlag(2);
  Node::setVisitingCamera(camera);
  // The first call also passes mask 2 to the children; the second sets only the widget to 1.
  // Nothing draws, so unlike a plain Node, a widget that fails the mask hides its whole subtree.
  widget->setCameraMask(2);
  widget->setCameraMask(1, false);
  log_.clear();
  widget->visit(nullptr, Mat4(), 0);
  EXPECT_TRUE(draws().empty());
}

TEST_F(NodeVisitTest, ProtectedChildrenAreHiddenFromTheChildOperations) {
  auto* widget = RecordingProtectedNode::create("widget", &log_);
  auto* part = RecordingNode::create("part", &log_);
  // The arguments are z 0 and tag 11; the tag lookups below show that the two child lists are
  // searched separately.
  widget->addProtectedChild(part, 0, 11);
  EXPECT_EQ(widget->getChildrenCount(), 0u);
  EXPECT_EQ(widget->getChildByTag(11), nullptr);
  EXPECT_EQ(widget->getProtectedChildByTag(11), part);
  // removeAllChildren works only on ordinary children, so the protected part keeps its parent.
  widget->removeAllChildren();
  EXPECT_EQ(part->getParent(), widget);

  // Protected children follow the node's life cycle.
  widget->onEnter();
  EXPECT_TRUE(part->isRunning());
  auto* late = RecordingNode::create("late", &log_);
  widget->addProtectedChild(late);
  // A protected child added while the widget is running is entered right away.
  EXPECT_TRUE(late->isRunning());
  log_.clear();
  widget->removeProtectedChild(late, true);
  // Removing with cleanup from a running widget gives exit-start, exit, then cleanup, in that
  // order.
  EXPECT_EQ(log_, (CallLog{"late:exitStart", "late:exit", "late:cleanup"}));
  widget->onExit();
  EXPECT_FALSE(part->isRunning());

  // The same node may not be both kinds of child, nor a protected child twice.
  testing::LogCapture capture;
  // part is already a protected child of widget, so neither this add nor the next one changes
  // either list.
  widget->addChild(part);
  widget->addProtectedChild(part);
  EXPECT_EQ(widget->getChildrenCount(), 0u);
  EXPECT_EQ(widget->getProtectedChildren().size(), 1u);
}

TEST_F(NodeVisitTest, ReorderProtectedChildWithTheSameZMovesItBehindItsEqualSiblings) {
  auto* widget = RecordingProtectedNode::create("widget", &log_);
  auto* a = RecordingNode::create("a", &log_);
  auto* b = RecordingNode::create("b", &log_);
  widget->addProtectedChild(a, 0);
  widget->addProtectedChild(b, 0);
  // Reordering to the same z moves a behind b among its equal siblings, so a now draws after b.
  widget->reorderProtectedChild(a, 0);
  widget->visit(nullptr, Mat4(), 0);
  EXPECT_EQ(draws(), (CallLog{"widget", "b", "a"}));
}

// --- colour and opacity ---

TEST_F(NodeVisitTest, OpacityCascadesTruncatedAndOnlyWhereEnabled) {
  auto* parent = TestNode::create();
  parent->setCascadeOpacityEnabled(true);
  parent->setOpacity(128);

  struct Case {
    uint8_t real;
    uint8_t displayed;
  };
  // The displayed value is truncated: 255 × 128 / 255 = 128, and 100 × 128 / 255 = 50.2, which
  // becomes 50.
  for (const Case& c : {Case{255, 128}, Case{100, 50}}) {
    auto* child = TestNode::create();
    child->setOpacity(c.real);
    parent->addChild(child);
    EXPECT_EQ(child->getDisplayedOpacity(), c.displayed) << int(c.real);
  }

  // Turning cascade off on a child of a cascading parent resets its own displayed opacity.
  auto* middle = TestNode::create();
  middle->setCascadeOpacityEnabled(true);
  parent->addChild(middle);
  EXPECT_EQ(middle->getDisplayedOpacity(), 128);
  // middle shows 128 while it cascades; turning cascade off brings it back to its own 255, not to
  // the inherited value.
  middle->setCascadeOpacityEnabled(false);
  EXPECT_EQ(middle->getDisplayedOpacity(), 255);

  // A parent that does not cascade leaves its children at their real opacity.
  auto* plain = TestNode::create();
  plain->setOpacity(10);
  auto* child = TestNode::create();
  plain->addChild(child);
  // The parent does not cascade, so its opacity of 10 never reaches the child.
  EXPECT_EQ(child->getDisplayedOpacity(), 255);
}

TEST_F(NodeVisitTest, ColourCascadesPerChannelAndDisablingKeepsTheNodesOwn) {
  auto* parent = TestNode::create();
  parent->setCascadeColorEnabled(true);
  parent->setColor(ColorRGB(255, 128, 0));
  auto* child = TestNode::create();
  child->setColor(ColorRGB(100, 255, 255));
  child->setCascadeColorEnabled(true);
  parent->addChild(child);
  auto* grandchild = TestNode::create();
  child->addChild(grandchild);
  // Each channel is multiplied and divided by 255: (100, 255, 255) against (255, 128, 0) gives
  // (100, 128, 0), and the grandchild (white) inherits the same values.
  EXPECT_EQ(child->getDisplayedColor(), ColorRGB(100, 128, 0));
  EXPECT_EQ(grandchild->getDisplayedColor(), ColorRGB(100, 128, 0));

  // Unlike opacity, disabling colour cascade keeps the child's displayed colour; only its
  // descendants fall back to their own colour (white).
  child->setCascadeColorEnabled(false);
  EXPECT_EQ(child->getDisplayedColor(), ColorRGB(100, 128, 0));
  EXPECT_EQ(grandchild->getDisplayedColor(), ColorRGB::WHITE);
}

// The widget never enables cascading, yet its protected part takes its opacity and colour while
// the ordinary child stays at 255 and white.
TEST_F(NodeVisitTest, ProtectedChildrenAlwaysTakeTheWidgetsDisplayedValues) {
  auto* widget = RecordingProtectedNode::create("widget", &log_);
  auto* part = TestNode::create();
  part->setOpacity(200);
  auto* ordinary = TestNode::create();
  widget->addProtectedChild(part);
  widget->addChild(ordinary);
  widget->setOpacity(128);
  EXPECT_EQ(part->getDisplayedOpacity(), 100);  // 200 * 128 / 255 = 100.4
  EXPECT_EQ(ordinary->getDisplayedOpacity(), 255);
  widget->setColor(ColorRGB(0, 255, 0));
  EXPECT_EQ(part->getDisplayedColor(), ColorRGB(0, 255, 0));
  EXPECT_EQ(ordinary->getDisplayedColor(), ColorRGB::WHITE);
}

}  // namespace
}  // namespace mirelo
