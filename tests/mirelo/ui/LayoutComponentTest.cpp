// Layout parameters (copies) and the layout component (placing and sizing its owner against its parent).

#include "mirelo/ui/LayoutComponent.h"

#include <gtest/gtest.h>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/scene/Director.h"
#include "mirelo/ui/LinearLayoutParameter.h"
#include "mirelo/ui/RelativeLayoutParameter.h"
#include "mirelo/ui/Widget.h"
#include "tests/mirelo/scene/SceneTestSupport.h"

namespace mirelo {
namespace {

using testing::TestNode;
using ui::LayoutComponent;
using ui::Margins;

class LayoutComponentTest : public ::testing::Test {
 protected:
  // Clears the pool of autoreleased nodes first and only then destroys the director singleton, so
  // each test releases what it built before the next one starts.
  void TearDown() override {
    pool_.clear();
    Director::destroyInstance();
  }
  // A 200 x 100 parent holding a 40 x 20 owner at (50, 30) with the anchor at its centre.
  LayoutComponent* ownerInParent() {
    parent_ = TestNode::create();
    parent_->setContentSize(Size(200, 100));
    owner_ = TestNode::create();
    owner_->setAnchorPoint(Vec2(0.5f, 0.5f));
    owner_->setContentSize(Size(40, 20));
    owner_->setPosition(Vec2(50, 30));
    parent_->addChild(owner_);
    LayoutComponent* component = LayoutComponent::create();
    owner_->addComponent(component);
    return component;
  }
  Node* parent_ = nullptr;
  Node* owner_ = nullptr;
  AutoreleasePool pool_{"layout component"};
};

TEST_F(LayoutComponentTest, DuplicatesCopyEverythingButThePlacedMark) {
  auto* relative = ui::RelativeLayoutParameter::create();
  relative->setMargins(Margins(1, 2, 3, 4));
  relative->setAlignment(ui::RelativeLayoutParameter::BELOW_CENTER);
  relative->setAnchorSiblingName("R");
  relative->setOwnName("me");
  // Set on the model so that the copy's cleared mark below shows that duplicate resets it rather
  // than missing it.
  relative->setPlaced(true);
  // duplicate hands back the base type; the cast proves the copy keeps the concrete relative kind.
  auto* copy = dynamic_cast<ui::RelativeLayoutParameter*>(relative->duplicate());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, relative);
  EXPECT_EQ(copy->margins(), Margins(1, 2, 3, 4));
  EXPECT_EQ(copy->alignment(), ui::RelativeLayoutParameter::BELOW_CENTER);
  EXPECT_EQ(copy->anchorSiblingName(), "R");
  EXPECT_EQ(copy->ownName(), "me");
  EXPECT_FALSE(copy->isPlaced());

  auto* linear = ui::LinearLayoutParameter::create();
  linear->setGravity(ui::LinearLayoutParameter::CENTER_VERTICAL);
  auto* linearCopy = dynamic_cast<ui::LinearLayoutParameter*>(linear->duplicate());
  ASSERT_NE(linearCopy, nullptr);
  EXPECT_EQ(linearCopy->gravity(), ui::LinearLayoutParameter::CENTER_VERTICAL);
  // From a model of the other kind only the margins come across.
  linearCopy->copyProperties(relative);
  EXPECT_EQ(linearCopy->margins(), Margins(1, 2, 3, 4));
  EXPECT_EQ(linearCopy->gravity(), ui::LinearLayoutParameter::CENTER_VERTICAL);
}

TEST_F(LayoutComponentTest, PercentSizesSetTheOwnersSizeAndMeasureItsMargins) {
  LayoutComponent* component = ownerInParent();
  // The fraction is enabled before it is set, and the check right after shows the owner resized
  // without a reapply: 0.5 x 200 = 100 wide, 0.4 x 100 = 40 high, position still (50, 30).
  component->setSizeFractionEnabled(true);
  component->setSizeFraction(Vec2(0.5f, 0.4f));
  EXPECT_TRUE(owner_->getContentSize().equals(Size(100, 40)));
  EXPECT_EQ(component->getLeftMargin(), 0.0f);     // 50 - 0.5 x 100
  EXPECT_EQ(component->getRightMargin(), 100.0f);  // 200 - (50 + 50)
  EXPECT_EQ(component->getBottomMargin(), 10.0f);  // 30 - 0.5 x 40
  EXPECT_EQ(component->getTopMargin(), 50.0f);     // 100 - (30 + 20)

  // Against a parent that grew, the size follows.
  parent_->setContentSize(Size(400, 50));
  // Recomputed from the new parent: 0.5 x 400 = 200 wide and 0.4 x 50 = 20 high.
  component->reapply();
  EXPECT_TRUE(owner_->getContentSize().equals(Size(200, 20)));
}

TEST_F(LayoutComponentTest, ReapplyPlacesByEdgeAndStretches) {
  struct Case {
    const char* name;
    std::function<void(LayoutComponent*)> set;
    Vec2 position;
    Size size;
  };
  const Case cases[] = {
      {"nothing set: unchanged", [](LayoutComponent*) {}, Vec2(50, 30), Size(40, 20)},
      {"left and bottom edges keep the margins",
       [](LayoutComponent* c) {
         c->setHorizontalEdge(LayoutComponent::LEFT);
         c->setVerticalEdge(LayoutComponent::BOTTOM);
         // With the anchor at the centre the left edge lands on the margin: x = 5 + 40 / 2 = 25, y
         // = 7 + 20 / 2 = 17.
         c->setLeftMargin(5);
         c->setBottomMargin(7);
       },
       Vec2(25, 17), Size(40, 20)},
      {"right and top edges keep the margins",
       [](LayoutComponent* c) {
         c->setHorizontalEdge(LayoutComponent::RIGHT);
         c->setVerticalEdge(LayoutComponent::TOP);
         // Measured from the far edges: x = 200 - 5 - 20 = 175, y = 100 - 7 - 10 = 83.
         c->setRightMargin(5);
         c->setTopMargin(7);
       },
       Vec2(175, 83), Size(40, 20)},
      {"centred edges at percent positions",
       [](LayoutComponent* c) {
         c->setHorizontalEdge(LayoutComponent::H_CENTER);
         c->setVerticalEdge(LayoutComponent::V_CENTER);
         // The percents place the anchor itself: 0.25 x 200 = 50 and 0.5 x 100 = 50.
         c->setPercentX(0.25f);
         c->setPercentY(0.5f);
       },
       Vec2(50, 50), Size(40, 20)},
      {"stretched between the margins",
       [](LayoutComponent* c) {
         c->setHorizontalEdge(LayoutComponent::H_CENTER);
         c->setStretchWidth(true);
         // Width is what the margins leave, 200 - 10 - 30 = 160, and the centre sits at 10 + 160 /
         // 2 = 90.
         c->setLeftMargin(10);
         c->setRightMargin(30);
       },
       Vec2(90, 30), Size(160, 20)},
      {"margins wider than the parent stretch to nothing",
       [](LayoutComponent* c) {
         c->setHorizontalEdge(LayoutComponent::H_CENTER);
         c->setStretchWidth(true);
         // 200 - 150 - 150 is -100, clamped to a width of 0, and the centre falls on the left
         // margin, 150.
         c->setLeftMargin(150);
         c->setRightMargin(150);
       },
       Vec2(150, 30), Size(0, 20)},
      {"inactive: unchanged",
       [](LayoutComponent* c) {
         c->setHorizontalEdge(LayoutComponent::LEFT);
         // The edge is set but the inactive component leaves the owner alone on reapply.
         c->setActive(false);
       },
       Vec2(50, 30), Size(40, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutComponent* component = ownerInParent();
    c.set(component);
    component->reapply();
    // Streams the actual position so a failing case shows where the owner went.
    EXPECT_TRUE(owner_->getPosition().equals(c.position))
        << owner_->getPosition().x << ", " << owner_->getPosition().y;
    EXPECT_TRUE(owner_->getContentSize().equals(c.size));
  }
}

TEST_F(LayoutComponentTest, AReapplyRunsDownTheTreeAndNeedsAParent) {
  LayoutComponent* component = ownerInParent();
  Node* grandchild = TestNode::create();
  grandchild->setAnchorPoint(Vec2::ZERO);
  owner_->addChild(grandchild);
  LayoutComponent* inner = LayoutComponent::create();
  grandchild->addComponent(inner);
  // The grandchild has no size set and its anchor at zero, so a right edge with no margin puts it
  // at the owner's width.
  inner->setHorizontalEdge(LayoutComponent::RIGHT);
  component->setHorizontalEdge(LayoutComponent::LEFT);
  component->setSizeFractionEnabled(true);
  // 0.25 x the parent's 200 = 50.
  component->setWidthFraction(0.25f);  // the owner becomes 50 wide
  // A single reapply on the owner's component also moves the grandchild, which only its own
  // component could place.
  component->reapply();
  EXPECT_EQ(grandchild->getPosition().x, 50.0f);  // at the owner's right edge

  // Without a parent nothing moves.
  LayoutComponent* orphan = LayoutComponent::create();
  Node* alone = TestNode::create();
  alone->setPosition(Vec2(3, 4));
  alone->addComponent(orphan);
  orphan->setHorizontalEdge(LayoutComponent::RIGHT);
  orphan->reapply();
  EXPECT_TRUE(alone->getPosition().equals(Vec2(3, 4)));
}

TEST_F(LayoutComponentTest, AWidgetInLayoutComponentModeSizesThroughItsComponent) {
  Node* parent = TestNode::create();
  parent->setContentSize(Size(200, 100));
  ui::Widget* widget = ui::Widget::create();
  // Set before the widget gets a parent, so the percent size below is worked out through the
  // component against the 200 x 100 parent: 0.5 x 200 = 100, 0.25 x 100 = 25.
  widget->setLayoutComponentMode(true);
  parent->addChild(widget);
  widget->setSizePercent(Vec2(0.5f, 0.25f));
  EXPECT_TRUE(widget->getContentSize().equals(Size(100, 25)));
  // Looked up by the component's registered name; the cast fails the assertion if another kind
  // sits under that name.
  auto* component = dynamic_cast<LayoutComponent*>(widget->getComponent(LayoutComponent::kComponentName));
  ASSERT_NE(component, nullptr);
  EXPECT_TRUE(component->isPercentWidthEnabled());
  EXPECT_EQ(component->getPercentHeight(), 0.25f);
}

}  // namespace
}  // namespace mirelo
