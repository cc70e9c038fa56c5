// The layout: its managers as tables of positions, and clipping by stencil and by scissor, where what is
// drawn (read back) and what is touchable (through the dispatcher) must be the same rectangle.

#include "mirelo/ui/Layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/scene/DrawNode.h"
#include "mirelo/scene/LayerColor.h"
#include "mirelo/ui/ImageView.h"
#include "mirelo/ui/LinearLayoutParameter.h"
#include "mirelo/ui/RelativeLayoutParameter.h"
#include "tests/mirelo/scene/SceneTestSupport.h"
#include "tests/mirelo/ui/WidgetTestSupport.h"

namespace mirelo {
namespace {

using ui::Layout;
using ui::LinearLayoutParameter;
using ui::Margins;
using ui::RelativeLayoutParameter;
using ui::Widget;

// Layout passes need no GL.
class LayoutPlacementTest : public ::testing::Test {
 protected:
  void TearDown() override {
    pool_.clear();
    Director::destroyInstance();
  }
  // Turns off sizing from the renderer so the size given is the one the layout measures.
  static Widget* box(float w, float h, Vec2 anchor = Vec2(0.5f, 0.5f)) {
    Widget* widget = Widget::create();
    widget->setSizeFromRenderer(false);
    widget->setContentSize(Size(w, h));
    widget->setAnchorPoint(anchor);
    return widget;
  }
  AutoreleasePool pool_{"layout placement"};
};

// One row of a linear table: the child's size, anchor, gravity and margins, and where the pass
// must leave its anchor.
struct LinearChild {
  Size size;
  Vec2 anchor;
  int32_t gravity;
  Margins margins;
  Vec2 expected;
};

// Builds a layout of the type and size, adds one widget per row, then tunes the linear parameter
// the layout supplied on adding; the rows stay in adding order, which is the order the pass lines
// them up in.
void expectLinear(int32_t type, const Size& layoutSize, const std::vector<LinearChild>& children) {
  Layout* layout = Layout::create();
  layout->setContentSize(layoutSize);
  layout->setLayoutType(type);
  std::vector<Widget*> widgets;
  for (const LinearChild& c : children) {
    Widget* widget = Widget::create();
    widget->setSizeFromRenderer(false);
    widget->setContentSize(c.size);
    widget->setAnchorPoint(c.anchor);
    layout->addChild(widget);
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter());
    // An assertion in a void helper ends only this helper, not the calling test.
    ASSERT_NE(parameter, nullptr);  // supplied on adding
    parameter->setGravity(c.gravity);
    parameter->setMargins(c.margins);
    widgets.push_back(widget);
  }
  // Runs the pass at once and must leave the layout no longer dirty.
  layout->forceLayout();
  EXPECT_FALSE(layout->isLayoutDirty());
  for (size_t i = 0; i < children.size(); ++i) {
    // A small tolerance absorbs float sums of sizes, margins and anchor shares.
    EXPECT_NEAR(widgets[i]->getPosition().x, children[i].expected.x, 1e-4) << "child " << i;
    EXPECT_NEAR(widgets[i]->getPosition().y, children[i].expected.y, 1e-4) << "child " << i;
  }
}

struct LinearCase {
  const char* name;
  std::vector<LinearChild> children;
};
const Vec2 kCentre(0.5f, 0.5f);
const Margins kNone;

TEST_F(LayoutPlacementTest, AColumnStacksDownwardsAndPlacesAcrossByGravity) {
  // In the 100 x 100 column: a 20 x 30 centred child below the top gives y = 100 - 15 = 85 and the
  // next 70 - 15 = 55; RIGHT gives x = 100 - 20 + 10 = 90; CENTER_HORIZONTAL with anchor zero
  // gives (100 - 20) / 2 = 40; margins left 3, top 4 give (3, 100 - 4 - 10 = 86), and the bottom 6
  // plus the next top 2 leave that child at 86 - 6 - 2 - 10 = 68.
  const LinearCase cases[] = {
      {"two centred children stack from the top",
       {{Size(20, 30), kCentre, 0, kNone, Vec2(10, 85)}, {Size(20, 30), kCentre, 0, kNone, Vec2(10, 55)}}},
      {"gravity right and centred",
       {{Size(20, 10), kCentre, LinearLayoutParameter::RIGHT, kNone, Vec2(90, 95)},
        {Size(20, 10), Vec2(0, 0), LinearLayoutParameter::CENTER_HORIZONTAL, kNone, Vec2(40, 80)},
        {Size(20, 10), Vec2(1, 1), LinearLayoutParameter::LEFT, kNone, Vec2(20, 80)}}},
      {"margins push right and down, and apart",
       {{Size(20, 10), Vec2(0, 0), 0, Margins(3, 4, 0, 6), Vec2(3, 86)},
        {Size(20, 10), Vec2(0, 0), 0, Margins(0, 2, 0, 0), Vec2(0, 68)}}},
  };
  for (const LinearCase& c : cases) {
    SCOPED_TRACE(c.name);
    expectLinear(Layout::VERTICAL, Size(100, 100), c.children);
  }
}

TEST_F(LayoutPlacementTest, ARowLinesUpRightwardsAndPlacesUpOrDownByGravity) {
  // In the 100 x 50 row: a centred 20 x 10 child gives (10, 50 - 5 = 45) and the 30 wide one after
  // it 20 + 15 = 35; BOTTOM gives y = 5 and CENTER_VERTICAL with anchor zero (50 - 10) / 2 = 20;
  // margins left 2, top 5 give (2, 50 - 5 - 10 = 35), and the right margin 4 starts the next child
  // at 2 + 20 + 4 = 26.
  const LinearCase cases[] = {
      {"children line up from the left at the top",
       {{Size(20, 10), kCentre, 0, kNone, Vec2(10, 45)}, {Size(30, 10), kCentre, 0, kNone, Vec2(35, 45)}}},
      {"gravity bottom and centred",
       {{Size(20, 10), kCentre, LinearLayoutParameter::BOTTOM, kNone, Vec2(10, 5)},
        {Size(20, 10), Vec2(0, 0), LinearLayoutParameter::CENTER_VERTICAL, kNone, Vec2(20, 20)}}},
      {"margins push right and down, and apart",
       {{Size(20, 10), Vec2(0, 0), 0, Margins(2, 5, 4, 0), Vec2(2, 35)},
        {Size(10, 10), Vec2(0, 0), 0, kNone, Vec2(26, 40)}}},
  };
  for (const LinearCase& c : cases) {
    SCOPED_TRACE(c.name);
    expectLinear(Layout::HORIZONTAL, Size(100, 50), c.children);
  }
}

TEST_F(LayoutPlacementTest, RelativePlacesAgainstTheLayoutAndANamedSibling) {
  // A 100 x 80 layout; the sibling R, 20 x 10 anchored at the centre, sits at (50, 40): its edges are
  // left 40, right 60, bottom 35, top 45. The widget placed is 10 x 6 with anchor (0.5, 0.5).
  struct Case {
    int32_t alignment;
    Vec2 expected;  // before margins
    Vec2 margin;    // what the margins (left 1, top 2, right 3, bottom 4) add
  };
  // Worked rows: NONE and PARENT_TOP_LEFT both give (5, 80 - 3 = 77); ABOVE_LEFT_ALIGN lines the
  // left edge up with R's 40, so x = 45, and puts the bottom on R's top 45, so y = 48, with the
  // bottom margin 4 pushing up; LEFT_OF_TOP_ALIGN puts the right edge on 40, so x = 35, and the
  // top on 45, so y = 42; the unknown value 22 leaves the widget at (0, 0) with no margin added.
  const Case cases[] = {
      {RelativeLayoutParameter::NONE, Vec2(5, 77), Vec2(1, -2)},
      {RelativeLayoutParameter::PARENT_TOP_LEFT, Vec2(5, 77), Vec2(1, -2)},
      {RelativeLayoutParameter::PARENT_TOP_CENTER_HORIZONTAL, Vec2(50, 77), Vec2(0, -2)},
      {RelativeLayoutParameter::PARENT_TOP_RIGHT, Vec2(95, 77), Vec2(-3, -2)},
      {RelativeLayoutParameter::PARENT_LEFT_CENTER_VERTICAL, Vec2(5, 40), Vec2(1, 0)},
      {RelativeLayoutParameter::CENTER_IN_PARENT, Vec2(50, 40), Vec2(0, 0)},
      {RelativeLayoutParameter::PARENT_RIGHT_CENTER_VERTICAL, Vec2(95, 40), Vec2(-3, 0)},
      {RelativeLayoutParameter::PARENT_LEFT_BOTTOM, Vec2(5, 3), Vec2(1, 4)},
      {RelativeLayoutParameter::PARENT_BOTTOM_CENTER_HORIZONTAL, Vec2(50, 3), Vec2(0, 4)},
      {RelativeLayoutParameter::PARENT_RIGHT_BOTTOM, Vec2(95, 3), Vec2(-3, 4)},
      {RelativeLayoutParameter::ABOVE_LEFT_ALIGN, Vec2(45, 48), Vec2(1, 4)},
      {RelativeLayoutParameter::ABOVE_CENTER, Vec2(50, 48), Vec2(0, 4)},
      {RelativeLayoutParameter::ABOVE_RIGHT_ALIGN, Vec2(55, 48), Vec2(-3, 4)},
      {RelativeLayoutParameter::LEFT_OF_TOP_ALIGN, Vec2(35, 42), Vec2(-3, -2)},
      {RelativeLayoutParameter::LEFT_OF_CENTER, Vec2(35, 40), Vec2(-3, 0)},
      {RelativeLayoutParameter::LEFT_OF_BOTTOM_ALIGN, Vec2(35, 38), Vec2(-3, 4)},
      {RelativeLayoutParameter::RIGHT_OF_TOP_ALIGN, Vec2(65, 42), Vec2(1, -2)},
      {RelativeLayoutParameter::RIGHT_OF_CENTER, Vec2(65, 40), Vec2(1, 0)},
      {RelativeLayoutParameter::RIGHT_OF_BOTTOM_ALIGN, Vec2(65, 38), Vec2(1, 4)},
      {RelativeLayoutParameter::BELOW_LEFT_ALIGN, Vec2(45, 32), Vec2(1, -2)},
      {RelativeLayoutParameter::BELOW_CENTER, Vec2(50, 32), Vec2(0, -2)},
      {RelativeLayoutParameter::BELOW_RIGHT_ALIGN, Vec2(55, 32), Vec2(-3, -2)},
      {22, Vec2(0, 0), Vec2(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "alignment " << c.alignment);
    Layout* layout = Layout::create();
    layout->setContentSize(Size(100, 80));
    layout->setLayoutType(Layout::RELATIVE);
    // The widget comes first, so when it waits for R it is placed in the second sweep.
    Widget* widget = box(10, 6);
    layout->addChild(widget);
    Widget* sibling = box(20, 10);
    layout->addChild(sibling);
    auto* own = dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
    auto* theirs = dynamic_cast<RelativeLayoutParameter*>(sibling->getLayoutParameter());
    ASSERT_NE(own, nullptr);
    ASSERT_NE(theirs, nullptr);
    // CENTER_IN_PARENT puts R's centre at (50, 40), which the expected edges above rest on.
    theirs->setAlignment(RelativeLayoutParameter::CENTER_IN_PARENT);
    theirs->setOwnName("R");
    own->setAlignment(c.alignment);
    own->setAnchorSiblingName("R");
    own->setMargins(Margins(1, 2, 3, 4));
    layout->forceLayout();
    EXPECT_TRUE(sibling->getPosition().equals(Vec2(50, 40)));
    EXPECT_NEAR(widget->getPosition().x, c.expected.x + c.margin.x, 1e-4);
    EXPECT_NEAR(widget->getPosition().y, c.expected.y + c.margin.y, 1e-4);
    // Each case, the unknown alignment too, must end marked as placed.
    EXPECT_TRUE(own->isPlaced());
  }
}

TEST_F(LayoutPlacementTest, RelativeCornerCasesEndWithoutGuessing) {
  Layout* layout = Layout::create();
  layout->setContentSize(Size(100, 80));
  layout->setLayoutType(Layout::RELATIVE);
  Widget* lost = box(10, 6);
  Widget* other = box(10, 6);
  Widget* linear = box(10, 6);
  for (Widget* w : {lost, other, linear}) layout->addChild(w);
  // This starting point is not kept: the widget ends at (1, -2), the origin plus the left margin 1
  // and minus the top margin 2.
  lost->setPosition(Vec2(30, 30));
  // A sibling name nobody carries: the origin plus the margins.
  auto* parameter = dynamic_cast<RelativeLayoutParameter*>(lost->getLayoutParameter());
  parameter->setAlignment(RelativeLayoutParameter::BELOW_LEFT_ALIGN);
  parameter->setAnchorSiblingName("nobody");
  parameter->setMargins(Margins(1, 2, 3, 4));
  // A widget placed against itself waits for ever and is left where it is.
  other->setPosition(Vec2(7, 7));
  auto* waiting = dynamic_cast<RelativeLayoutParameter*>(other->getLayoutParameter());
  waiting->setOwnName("B");
  waiting->setAlignment(RelativeLayoutParameter::ABOVE_CENTER);
  waiting->setAnchorSiblingName("B");
  // A widget whose current parameter is of the other kind is skipped, not read as a relative one.
  auto* replacement = LinearLayoutParameter::create();
  replacement->setMargins(Margins(9, 9, 9, 9));
  // Replacing the parameter with a linear one makes the relative pass skip this widget, so its
  // position and the margins of 9 stay unused.
  linear->setLayoutParameter(replacement);
  linear->setPosition(Vec2(11, 12));
  layout->forceLayout();
  EXPECT_TRUE(lost->getPosition().equals(Vec2(1, -2)));
  EXPECT_TRUE(other->getPosition().equals(Vec2(7, 7)));
  EXPECT_FALSE(waiting->isPlaced());
  EXPECT_TRUE(linear->getPosition().equals(Vec2(11, 12)));
}

TEST_F(LayoutPlacementTest, TheLayoutTypeSuppliesParametersAndMarksTheLayoutDirty) {
  Layout* layout = Layout::create();
  // A new layout anchors at its origin and does not take its size from a renderer.
  EXPECT_TRUE(layout->getAnchorPoint().equals(Vec2::ZERO));
  EXPECT_FALSE(layout->isSizeFromRenderer());
  Widget* child = box(10, 10);
  layout->addChild(child);
  EXPECT_EQ(child->getLayoutParameter(), nullptr);  // type none needs none
  layout->setLayoutType(Layout::HORIZONTAL);
  auto* linear = dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter());
  ASSERT_NE(linear, nullptr);
  layout->setLayoutType(Layout::VERTICAL);
  // Moving between the two linear types keeps the very same parameter object.
  EXPECT_EQ(child->getLayoutParameter(), linear);  // the kind it needs is kept
  layout->setLayoutType(Layout::RELATIVE);
  EXPECT_NE(dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter()), nullptr);
  // After moving to relative the linear parameter is still held, found by its kind.
  EXPECT_EQ(child->getLayoutParameterOfKind(ui::LayoutParameter::LINEAR), linear);
  layout->doLayout();
  // An explicit pass clears the dirty mark, so the removal below is what sets it again.
  EXPECT_FALSE(layout->isLayoutDirty());
  layout->removeChild(child);
  EXPECT_TRUE(layout->isLayoutDirty());
}

// ---------------------------------------------------------------------------------------------
// Clipping

class LayoutClippingTest : public test::WidgetGLTest {
 protected:
  void SetUp() override {
    WidgetGLTest::SetUp();
    red_ = test::writeSolidPNG(files_, "red.png", 64, 64, 0xff0000ffu);
  }
  void TearDown() override {
    WidgetGLTest::TearDown();
    // Released only once the director and its renderer are gone.
    if (leftover_) leftover_->release();
  }
  // A clipping layout of the size at the position and anchor, holding a touchable red image that covers
  // the whole target.
  Layout* clippingLayout(int32_t mode, const Size& size, const Vec2& position, const Vec2& anchor,
                         test::TouchRecord* record) {
    Layout* layout = Layout::create();
    layout->setClippingMode(mode);
    layout->setClippingEnabled(true);
    layout->setContentSize(size);
    layout->setAnchorPoint(anchor);
    layout->setPosition(position);
    ui::ImageView* image = ui::ImageView::create(red_);
    image->setAnchorPoint(Vec2::ZERO);
    // Its origin at the target's origin, whatever the layout's place.
    image->setPosition(layout->convertToNodeSpace(Vec2::ZERO) + Vec2(0, 0));
    image->setTouchEnabled(true);
    // The record is optional; callers that never tap pass null.
    if (record) record->attach(image);
    layout->addChild(image);
    return layout;
  }
  // Whether a tap at the point reaches the image.
  bool touchable(const Vec2& at, test::TouchRecord* record) {
    // Compares click counts before and after, so taps earlier in the same case do not count.
    const int before = record->clicks;
    tap(at);
    return record->clicks > before;
  }
  std::string red_;
  Layout* leftover_ = nullptr;
};

TEST_F(LayoutClippingTest, WhatIsDrawnAndWhatIsTouchableIsTheLayoutsRectangle) {
  struct Case {
    const char* name;
    int32_t mode;
    Vec2 anchor;
  };
  const Case cases[] = {
      {"stencil, anchor at the origin", Layout::STENCIL, Vec2(0, 0)},
      {"stencil, anchor at the centre", Layout::STENCIL, Vec2(0.5f, 0.5f)},
      {"scissor, anchor at the origin", Layout::SCISSOR, Vec2(0, 0)},
      {"scissor, anchor at the centre", Layout::SCISSOR, Vec2(0.5f, 0.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TouchRecord record;
    Layout* layout = clippingLayout(c.mode, Size(20, 16), Vec2(30, 30), c.anchor, &record);
    scene_->addChild(layout);
    drawFrame();
    // The rectangle from (30, 30) less the anchor's share of the size.
    const int left = 30 - static_cast<int>(20 * c.anchor.x);
    const int bottom = 30 - static_cast<int>(16 * c.anchor.y);
    EXPECT_TRUE(regionNear(left, bottom, 20, 16, {255, 0, 0, 255}));
    // One pixel past each edge, halfway along it.
    for (const Vec2& outside : {Vec2(left - 1, bottom + 8), Vec2(left + 20, bottom + 8),
                                Vec2(left + 10, bottom - 1), Vec2(left + 10, bottom + 16)}) {
      EXPECT_TRUE(pixelNear(static_cast<int>(outside.x), static_cast<int>(outside.y), test::kBackground));
      // Half a pixel moves the tap to the pixel's centre, clear of any edge rounding.
      EXPECT_FALSE(touchable(outside + Vec2(0.5f, 0.5f), &record)) << outside.x << ", " << outside.y;
    }
    for (const Vec2& inside :
         {Vec2(left, bottom), Vec2(left + 19, bottom + 15), Vec2(left + 10, bottom + 8)}) {
      EXPECT_TRUE(touchable(inside + Vec2(0.5f, 0.5f), &record)) << inside.x << ", " << inside.y;
    }
    if (c.mode == Layout::SCISSOR) {
      const Rect& clip = layout->clipRectInWorld();
      // The scissor rectangle in world space must match the drawn one exactly.
      EXPECT_TRUE(clip.equals(Rect(left, bottom, 20, 16)));
    }
    // No stencil layer may stay claimed once the frame is drawn.
    EXPECT_EQ(Layout::currentStencilLayer(), -1);
    // Removed so the next case draws into an empty scene.
    scene_->removeChild(layout);
  }
}

TEST_F(LayoutClippingTest, NestedLayoutsClipToBothRectanglesAndRestoreTheOuterClip) {
  struct Case {
    const char* name;
    int32_t outer, inner;
  };
  const Case cases[] = {
      {"stencil in stencil", Layout::STENCIL, Layout::STENCIL},
      {"scissor in scissor", Layout::SCISSOR, Layout::SCISSOR},
      {"scissor in stencil", Layout::STENCIL, Layout::SCISSOR},
      {"stencil in scissor", Layout::SCISSOR, Layout::STENCIL},
  };
  const std::string green = test::writeSolidPNG(files_, "green.png", 64, 50, 0x00ff00ffu);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Outer (10, 10) to (40, 40); inner (30, 20) to (50, 35) in the world, so both draw in (30, 20) to
    // (40, 35). The outer layout draws a green image after the inner layout: still clipped to the outer.
    Layout* outer = Layout::create();
    outer->setClippingMode(c.outer);
    outer->setClippingEnabled(true);
    outer->setContentSize(Size(30, 30));
    outer->setPosition(Vec2(10, 10));
    test::TouchRecord record;
    // At (20, 10) in the outer, itself at (10, 10), the inner spans (30, 20) to (50, 35) in the
    // world.
    Layout* inner = clippingLayout(c.inner, Size(20, 15), Vec2(20, 10), Vec2::ZERO, nullptr);
    outer->addChild(inner, 0);
    ui::ImageView* image = dynamic_cast<ui::ImageView*>(inner->getChildren().at(0));
    // The image was placed while the inner had no parent, at (-20, -10) from the inner's own
    // position only; now nested, -30 and -20 put its origin at the world origin again.
    image->setPosition(Vec2(-30, -20));
    record.attach(image);
    ui::ImageView* after = ui::ImageView::create(green);
    after->setAnchorPoint(Vec2::ZERO);
    after->setPosition(Vec2(-10, -40));  // (0, -30) to (64, 20) in the world
    // A higher z order than the inner's 0 draws the green after the inner layout has ended its
    // clip.
    outer->addChild(after, 1);
    scene_->addChild(outer);
    drawFrame();

    // Red only in the overlap of both rectangles.
    EXPECT_TRUE(regionNear(30, 20, 10, 14, {255, 0, 0, 255}));
    // The green, (0, -30) to (64, 20) in the world, shows only inside the outer.
    EXPECT_TRUE(regionNear(10, 10, 20, 10, {0, 255, 0, 255}));
    EXPECT_TRUE(pixelNear(35, 36, test::kBackground));  // inside the inner only above the green
    EXPECT_TRUE(pixelNear(40, 25, test::kBackground));  // the inner alone
    // Left of the outer; the next two lie right of it, at heights the green and the inner cover.
    EXPECT_TRUE(pixelNear(9, 15, test::kBackground));
    EXPECT_TRUE(pixelNear(45, 15, test::kBackground));
    EXPECT_TRUE(pixelNear(45, 25, test::kBackground));
    EXPECT_EQ(Layout::currentStencilLayer(), -1);
    // Whatever pair of modes, the frame leaves both tests disabled and the stencil function back
    // at GL_ALWAYS.
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    GLint func = 0;
    glGetIntegerv(GL_STENCIL_FUNC, &func);
    EXPECT_EQ(func, GL_ALWAYS);

    // Touches reach the image only where both rectangles are.
    EXPECT_FALSE(touchable(Vec2(45.5f, 25.5f), &record));
    EXPECT_TRUE(touchable(Vec2(35.5f, 25.5f), &record));
    scene_->removeChild(outer);
  }
}

TEST_F(LayoutClippingTest, StencilClippingBeyondTheStencilBitsDrawsUnclippedWithALogLine) {
  // A target without a stencil buffer: no bit for even the first clipping layout.
  GLuint colour = 0, target = 0;
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  // A colour store only, with no stencil or depth attachment.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 64, 64);
  glGenFramebuffers(1, &target);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

  // Captures log output from here on, so the draw's message can be found.
  testing::LogCapture log;
  scene_->addChild(clippingLayout(Layout::STENCIL, Size(20, 16), Vec2(30, 30), Vec2::ZERO, nullptr));
  // Draws into the framebuffer bound above.
  Director::getInstance()->drawScene();
  GLubyte pixel[4] = {0, 0, 0, 0};
  // (5, 5) lies outside the layout at (30, 30); the red image shows there because nothing clipped
  // it.
  glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 255);  // outside the layout, drawn all the same
  EXPECT_TRUE(log.contains("no stencil bit left"));
  EXPECT_EQ(Layout::currentStencilLayer(), -1);
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));

  // Rebinds the fixture's framebuffer before deleting this one, so later frames still have a
  // target.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
  glDeleteFramebuffers(1, &target);
  glDeleteRenderbuffers(1, &colour);
}

TEST_F(LayoutClippingTest, ALayoutTakenOutOfTheSceneMayOutliveTheRendererThatDrewIt) {
  leftover_ = clippingLayout(Layout::STENCIL, Size(20, 16), Vec2(30, 30), Vec2::ZERO, nullptr);
  // The extra reference keeps the layout alive after removal; the fixture's TearDown drops it.
  leftover_->retain();
  scene_->addChild(leftover_);
  drawFrame();
  scene_->removeChild(leftover_);
}

TEST_F(LayoutClippingTest, TheStencilFollowsTheSizeAndGoesWithClipping) {
  Layout* layout = Layout::create();
  layout->setClippingEnabled(true);
  ASSERT_NE(layout->getClippingStencil(), nullptr);
  layout->setContentSize(Size(12, 8));
  // One rectangle of two triangles over the new size.
  ASSERT_EQ(layout->getClippingStencil()->getTriangleVertexCount(), 6);
  EXPECT_TRUE(layout->getClippingStencil()->getTriangleVertices()[2].vertices.equals(Vec2(12, 8)));
  // Moving to scissor drops the stencil while clipping stays on.
  layout->setClippingMode(Layout::SCISSOR);
  EXPECT_EQ(layout->getClippingStencil(), nullptr);
  EXPECT_TRUE(layout->isClippingEnabled());
  layout->setClippingEnabled(false);
  // With clipping off, going back to stencil mode builds no stencil.
  layout->setClippingMode(Layout::STENCIL);
  EXPECT_EQ(layout->getClippingStencil(), nullptr);
}

TEST_F(LayoutClippingTest, BackdropsDrawBehindTheChildren) {
  Layout* layout = Layout::create();
  layout->setContentSize(Size(20, 10));
  layout->setPosition(Vec2(10, 10));
  layout->setBackdropColor(ColorRGB(0, 0, 255));
  layout->setBackdropColorMode(Layout::SOLID);
  scene_->addChild(layout);
  drawFrame();
  EXPECT_TRUE(regionNear(10, 10, 20, 10, {0, 0, 255, 255}));

  layout->setBackdropGradient(ColorRGB(255, 0, 0), ColorRGB(0, 255, 0));
  layout->setBackdropColorMode(Layout::GRADIENT);
  // Gradient mode drops the solid colour layer.
  EXPECT_EQ(layout->getBackdropColorLayer(), nullptr);
  // Grown to 40 high, from (10, 10) to (50), so the two ends of the gradient lie apart.
  layout->setContentSize(Size(20, 40));
  drawFrame();
  // One end of the layout in the start colour, the other in the end colour.
  const test::RGBA top = pixel(20, 49);
  const test::RGBA bottom = pixel(20, 10);
  // At each end red plus green is about 255, and red differs by over 240 between them, so each end
  // holds a different one of the two colours.
  EXPECT_NEAR(top.r + top.g, 255, 4);
  EXPECT_NEAR(bottom.r + bottom.g, 255, 4);
  EXPECT_GT(std::abs(top.r - bottom.r), 240);

  const std::string image = test::writeSolidPNG(files_, "white.png", 6, 6, 0xffffffffu);
  layout->setBackdropImage(image);
  drawFrame();
  // Centred in (10, 10) to (30, 50): the centre (20, 30) less half of 6 gives (17, 27).
  EXPECT_TRUE(regionNear(17, 27, 6, 6, {255, 255, 255, 255}));  // centred, over the gradient
  layout->setBackdropNineSlice(true);
  // The size is set again after slicing is enabled; the image then fills all 20 x 40.
  layout->setContentSize(Size(20, 40));
  drawFrame();
  EXPECT_TRUE(regionNear(10, 10, 20, 40, {255, 255, 255, 255}));  // stretched to the layout
}

}  // namespace
}  // namespace mirelo
