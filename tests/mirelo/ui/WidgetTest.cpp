// The widget base: which touches a widget claims (through the GL view and the real dispatcher), the phases
// and clicks it reports, its looks, sizes and flips.

#include "mirelo/ui/Widget.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerTouchOneByOne.h"
#include "mirelo/scene/Sprite.h"
#include "mirelo/ui/ImageView.h"
#include "mirelo/ui/Layout.h"
#include "mirelo/ui/LinearLayoutParameter.h"
#include "tests/mirelo/scene/SceneTestSupport.h"
#include "tests/mirelo/ui/WidgetTestSupport.h"
#include "tests/support/RecordingScriptEngine.h"

namespace mirelo {
namespace {

using test::TouchRecord;
using ui::Widget;

// A widget that records which look it was asked to show and what its children handed up to it.
class Recorder : public Widget {
 public:
  static Recorder* create() {
    auto* widget = new Recorder();
    widget->init();
    widget->autorelease();
    return widget;
  }
  void showNormalState() override { log.push_back("normal"); }
  void showPressedState() override { log.push_back("pressed"); }
  void showDisabledState() override { log.push_back("disabled"); }
  void propagateTouchToParent(TouchPhase phase, Widget* sender, Touch* touch) override {
    handedUp.push_back(static_cast<int>(phase));
    Widget::propagateTouchToParent(phase, sender, touch);
  }
  std::vector<std::string> log;
  std::vector<int> handedUp;
};

class WidgetTest : public test::WidgetGLTest {
 protected:
  // A touchable 20 x 20 widget centred at (30, 30), so covering (20, 20) to (40, 40).
  static Recorder* touchable() {
    Recorder* widget = Recorder::create();
    widget->setSizeFromRenderer(false);
    widget->setContentSize(Size(20, 20));
    widget->setPosition(Vec2(30, 30));
    widget->setTouchEnabled(true);
    return widget;
  }
};

TEST_F(WidgetTest, ATouchIsClaimedOnlyInsideAWidgetThatCanTakeIt) {
  struct Case {
    const char* name;
    Vec2 at;
    // Builds what lies between the scene and the widget; returns the node to add to the scene.
    std::function<Node*(Recorder* widget)> build;
    bool claimed;
  };
  auto plain = [](Recorder* widget) -> Node* { return widget; };
  // In a layout 35 wide that clips: the widget's right part lies outside it.
  auto inClippingLayout = [](Recorder* widget) -> Node* {
    ui::Layout* layout = ui::Layout::create();
    layout->setContentSize(Size(35, 64));
    layout->setClippingEnabled(true);
    layout->addChild(widget);
    return layout;
  };
  const Case cases[] = {
      {"inside", Vec2(30, 30), plain, true},
      {"on the top right corner, edges included", Vec2(40, 40), plain, true},
      {"just outside", Vec2(41, 30), plain, false},
      {"disabled", Vec2(30, 30),
       [](Recorder* widget) -> Node* {
         widget->setEnabled(false);
         return widget;
       },
       false},
      {"inside a disabled widget", Vec2(30, 30),
       [](Recorder* widget) -> Node* {
         Widget* outer = Widget::create();
         outer->setEnabled(false);
         outer->setAnchorPoint(Vec2::ZERO);
         outer->addChild(widget);
         return outer;
       },
       false},
      {"inside a disabled widget with a plain node between", Vec2(30, 30),
       [](Recorder* widget) -> Node* {
         Widget* outer = Widget::create();
         outer->setEnabled(false);
         outer->setAnchorPoint(Vec2::ZERO);
         Node* holder = testing::TestNode::create();
         holder->addChild(widget);
         outer->addChild(holder);
         return outer;
       },
       false},
      {"under an invisible node", Vec2(30, 30),
       [](Recorder* widget) -> Node* {
         Node* holder = testing::TestNode::create();
         holder->setVisible(false);
         holder->addChild(widget);
         return holder;
       },
       false},
      {"inside a clipping layout, outside its rectangle", Vec2(38, 30), inClippingLayout, false},
      {"inside a clipping layout and its rectangle", Vec2(32, 30), inClippingLayout, true},
      {"touch switched off again", Vec2(30, 30),
       [](Recorder* widget) -> Node* {
         widget->setTouchEnabled(false);
         return widget;
       },
       false},
  };
  int unclaimed = 0;
  test::countUnclaimedTouches(&unclaimed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder* widget = touchable();
    TouchRecord record;
    record.attach(widget);
    Node* top = c.build(widget);
    scene_->addChild(top);
    drawFrame();
    const int before = unclaimed;
    tap(c.at);
    EXPECT_EQ(record.clicks, c.claimed ? 1 : 0);
    EXPECT_EQ(record.phases, c.claimed ? (std::vector<int>{0, 2}) : std::vector<int>{});
    EXPECT_EQ(unclaimed - before, c.claimed ? 0 : 1);
    // A touch the widget does not take leaves its look alone.
    if (!c.claimed) EXPECT_EQ(widget->log, (std::vector<std::string>{"normal"}));
    scene_->removeChild(top);
  }
}

TEST_F(WidgetTest, HighlightFollowsTheFingerAndACancelIsNotHandedUp) {
  Recorder* outer = Recorder::create();
  outer->setAnchorPoint(Vec2::ZERO);
  Recorder* widget = touchable();
  TouchRecord record;
  record.attach(widget);
  outer->addChild(widget);
  scene_->addChild(outer);
  drawFrame();

  touch(EventTouch::Phase::Began, Vec2(30, 30));
  EXPECT_TRUE(widget->isHighlighted());
  touch(EventTouch::Phase::Moved, Vec2(50, 30));
  EXPECT_FALSE(widget->isHighlighted());
  touch(EventTouch::Phase::Moved, Vec2(35, 30));
  touch(EventTouch::Phase::Cancelled, Vec2(35, 30));
  EXPECT_FALSE(widget->isHighlighted());
  EXPECT_EQ(record.phases, (std::vector<int>{0, 1, 1, 3}));
  EXPECT_EQ(record.clicks, 0);
  EXPECT_EQ(widget->log, (std::vector<std::string>{"normal", "pressed", "normal", "pressed", "normal"}));
  // Began and moved reach the parent; the cancel does not.
  EXPECT_EQ(outer->handedUp, (std::vector<int>{0, 1, 1}));
  EXPECT_TRUE(widget->getTouchBeganPosition().equals(Vec2(30, 30)));
  EXPECT_TRUE(widget->getTouchMovedPosition().equals(Vec2(35, 30)));
}

TEST_F(WidgetTest, TouchSwitchedOnTwiceRegistersOneListener) {
  Recorder* widget = touchable();
  TouchRecord record;
  record.attach(widget);
  scene_->addChild(widget);
  widget->setTouchEnabled(true);
  drawFrame();
  tap(Vec2(30, 30));
  EXPECT_EQ(record.phases, (std::vector<int>{0, 2}));
  widget->setTouchEnabled(false);
  EXPECT_EQ(widget->getTouchListener(), nullptr);
  widget->setTouchEnabled(true);
  tap(Vec2(30, 30));
  EXPECT_EQ(record.clicks, 2);
}

TEST_F(WidgetTest, AClickThatRemovesTheWidgetFinishesSafely) {
  Recorder* widget = touchable();
  int calls = 0;
  widget->setTouchCallback([&calls](Ref* sender, Widget::TouchPhase phase) {
    ++calls;
    // The last reference but the one the send holds goes with the parent.
    if (phase == Widget::TouchPhase::ENDED) static_cast<Node*>(sender)->removeFromParent();
  });
  widget->setClickCallback([&calls](Ref* sender) {
    ++calls;
    EXPECT_EQ(static_cast<Node*>(sender)->getParent(), nullptr);
  });
  scene_->addChild(widget);
  drawFrame();
  pool_->clear();  // the scene alone holds the widget now
  ASSERT_EQ(widget->getReferenceCount(), 1u);
  tap(Vec2(30, 30));
  EXPECT_EQ(calls, 3);
  drawFrame();
}

TEST_F(WidgetTest, HighlightChangesShowALookOnlyWhenTheyChangeSomething) {
  struct Case {
    const char* name;
    bool bright;
    std::vector<bool> highlights;
    std::vector<std::string> looks;  // after init's "normal" (and "disabled" when not bright)
  };
  const Case cases[] = {
      {"pressed and back", true, {true, false}, {"pressed", "normal"}},
      {"the same value twice does nothing", true, {true, true, false, false}, {"pressed", "normal"}},
      {"not bright: the disabled look either way", false, {true, false}, {"disabled", "disabled"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder* widget = Recorder::create();
    widget->setBright(c.bright);
    widget->log.clear();
    for (bool h : c.highlights) widget->setHighlighted(h);
    EXPECT_EQ(widget->log, c.looks);
  }
  // setEnabled alone leaves the look; setBright(false) shows the disabled look without forgetting the state.
  Recorder* widget = Recorder::create();
  widget->log.clear();
  widget->setEnabled(false);
  widget->setBright(false);
  EXPECT_EQ(widget->getLookState(), 0);
  widget->setBright(true);
  EXPECT_EQ(widget->log, (std::vector<std::string>{"disabled", "normal"}));
}

TEST_F(WidgetTest, ASizeFromTheRendererKeepsTheAnchorInPointsOfThatSize) {
  const std::string image = test::writeSolidPNG(files_, "image.png", 10, 8, 0xffffffffu);
  ui::ImageView* view = ui::ImageView::create(image);
  ASSERT_NE(view, nullptr);
  view->setContentSize(Size(100, 60));
  EXPECT_EQ(view->getContentSize().width, 10.0f);
  EXPECT_EQ(view->getContentSize().height, 8.0f);
  EXPECT_TRUE(view->getAnchorPointInPoints().equals(Vec2(5, 4)));
  EXPECT_EQ(view->getCustomSize().width, 100.0f);
  // Switched off, the size asked for applies.
  view->setSizeFromRenderer(false);
  EXPECT_EQ(view->getContentSize().width, 100.0f);
  EXPECT_TRUE(view->getAnchorPointInPoints().equals(Vec2(50, 30)));
  // A widget that draws itself takes the size it is given.
  Widget* plain = Widget::create();
  ASSERT_TRUE(plain->isSizeFromRenderer());
  plain->setContentSize(Size(30, 20));
  EXPECT_EQ(plain->getContentSize().width, 30.0f);
  EXPECT_TRUE(plain->getAnchorPointInPoints().equals(Vec2(15, 10)));
}

TEST_F(WidgetTest, PercentSizesAndPositionsFollowTheParentWidget) {
  Widget* parent = Widget::create();
  parent->setContentSize(Size(200, 100));
  Widget* child = Widget::create();
  child->setSizeFromRenderer(false);
  child->setContentSize(Size(50, 20));
  child->setPosition(Vec2(100, 25));
  parent->addChild(child);
  scene_->addChild(parent);
  EXPECT_TRUE(child->getSizePercent().equals(Vec2(0.25f, 0.2f)));
  EXPECT_TRUE(child->getPositionPercent().equals(Vec2(0.5f, 0.25f)));

  child->setSizeMode(Widget::SizeMode::PERCENT);
  child->setPositionMode(Widget::PositionMode::PERCENT);
  parent->setContentSize(Size(400, 40));
  EXPECT_EQ(child->getContentSize().width, 100.0f);
  EXPECT_EQ(child->getContentSize().height, 8.0f);
  EXPECT_TRUE(child->getPosition().equals(Vec2(200, 10)));

  // A parent without extent gives no percentages rather than infinities.
  parent->setContentSize(Size(0, 0));
  child->setSizeMode(Widget::SizeMode::ABSOLUTE);
  child->setPosition(Vec2(3, 3));
  EXPECT_TRUE(child->getPositionPercent().equals(Vec2::ZERO));
}

TEST_F(WidgetTest, AFlippedAxisKeepsANegativeScaleInTheNode) {
  Widget* widget = Widget::create();
  widget->setScale(2);
  widget->setFlippedX(true);
  widget->setFlippedY(true);
  EXPECT_EQ(widget->getScaleX(), 2.0f);
  EXPECT_EQ(widget->getScaleY(), 2.0f);
  EXPECT_EQ(widget->getNodeToParentTransform().m[0], -2.0f);
  EXPECT_EQ(widget->getNodeToParentTransform().m[5], -2.0f);
  widget->setFlippedX(false);
  EXPECT_EQ(widget->getNodeToParentTransform().m[0], 2.0f);
  EXPECT_EQ(widget->getScale(), 2.0f);
}

TEST_F(WidgetTest, LayoutParametersAreKeptOnePerKind) {
  Widget* widget = Widget::create();
  EXPECT_EQ(widget->getLayoutParameter(), nullptr);
  widget->setLayoutParameter(nullptr);
  EXPECT_EQ(widget->getLayoutParameter(), nullptr);
  auto* first = ui::LinearLayoutParameter::create();
  auto* second = ui::LinearLayoutParameter::create();
  widget->setLayoutParameter(first);
  widget->setLayoutParameter(second);  // replaces the first of its kind
  EXPECT_EQ(widget->getLayoutParameter(), second);
  EXPECT_EQ(widget->getLayoutParameterOfKind(ui::LayoutParameter::LINEAR), second);
}

TEST_F(WidgetTest, ACloneCopiesSettingsCallbacksAndWidgetChildren) {
  Widget* source = Widget::create();
  source->setName("source");
  source->setSizeFromRenderer(false);
  source->setContentSize(Size(30, 10));
  source->setPosition(Vec2(7, 9));
  source->setFlippedX(true);
  source->setOpacity(100);
  source->setTouchEnabled(true);
  int clicks = 0;
  source->setClickCallback([&clicks](Ref*) { ++clicks; });
  auto* parameter = ui::LinearLayoutParameter::create();
  parameter->setGravity(ui::LinearLayoutParameter::RIGHT);
  source->setLayoutParameter(parameter);
  Widget* child = Widget::create();
  child->setTag(5);
  source->addChild(child);
  source->addChild(testing::TestNode::create());  // not a widget: not cloned

  Widget* copy = source->clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getName(), "source");
  EXPECT_EQ(copy->getContentSize().width, 30.0f);
  EXPECT_TRUE(copy->getPosition().equals(Vec2(7, 9)));
  EXPECT_TRUE(copy->isFlippedX());
  EXPECT_EQ(copy->getOpacity(), 100);
  EXPECT_TRUE(copy->isTouchEnabled());
  auto* copied = dynamic_cast<ui::LinearLayoutParameter*>(copy->getLayoutParameter());
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, parameter);
  EXPECT_EQ(copied->gravity(), ui::LinearLayoutParameter::RIGHT);
  ASSERT_EQ(copy->getChildrenCount(), 1u);
  EXPECT_EQ(copy->getChildren().at(0)->getTag(), 5);
  copy->setPosition(Vec2(30, 30));
  scene_->addChild(copy);
  drawFrame();
  tap(Vec2(30, 30));
  EXPECT_EQ(clicks, 1);
}

// A target of touch events in the older style: an object and one of its member functions.
class TouchTarget : public Ref {
 public:
  explicit TouchTarget(std::vector<std::string>* log) : log_(log) {}
  void heard(Ref* sender, Widget::TouchPhase phase) {
    log_->push_back(static_cast<Node*>(sender)->getName() + " target " +
                    std::to_string(static_cast<int>(phase)));
  }

 private:
  std::vector<std::string>* log_;
};

// A widget whose touch-event target is set, as a binding of that style would set it.
class TargetedWidget : public Widget {
 public:
  static TargetedWidget* create(TouchTarget* target) {
    auto* widget = new TargetedWidget();
    widget->init();
    widget->touchEventTarget_ = target;
    widget->touchEventSelector_ = static_cast<TouchEventSelector>(&TouchTarget::heard);
    widget->autorelease();
    return widget;
  }
};

TEST_F(WidgetTest, TheTouchEventTargetHearsEachPhaseBetweenTheCallbackAndTheClickAndIsCloned) {
  std::vector<std::string> log;
  TouchTarget target(&log);
  TargetedWidget* widget = TargetedWidget::create(&target);
  widget->setName("w");
  widget->setSizeFromRenderer(false);
  widget->setContentSize(Size(20, 20));
  widget->setPosition(Vec2(30, 30));
  widget->setTouchEnabled(true);
  widget->setTouchCallback([&log](Ref* sender, Widget::TouchPhase phase) {
    log.push_back(static_cast<Node*>(sender)->getName() + " callback " +
                  std::to_string(static_cast<int>(phase)));
  });
  widget->setClickCallback(
      [&log](Ref* sender) { log.push_back(static_cast<Node*>(sender)->getName() + " click"); });
  scene_->addChild(widget);
  drawFrame();
  tap(Vec2(30, 30));
  EXPECT_EQ(
      log, (std::vector<std::string>{"w callback 0", "w target 0", "w callback 2", "w target 2", "w click"}));

  Widget* copy = widget->clone();
  ASSERT_NE(copy, nullptr);
  copy->setName("copy");
  scene_->removeChild(widget);
  scene_->addChild(copy);
  drawFrame();
  log.clear();
  touch(EventTouch::Phase::Began, Vec2(30, 30));
  touch(EventTouch::Phase::Cancelled, Vec2(30, 30));
  EXPECT_EQ(log, (std::vector<std::string>{"copy callback 0", "copy target 0", "copy callback 3",
                                           "copy target 3"}));
}

TEST_F(WidgetTest, SpritesProtectedNodesAndLayoutsOfferTheirEnterToAScriptBindingFirst) {
  const struct {
    const char* kind;
    std::function<Node*()> make;
    size_t offers;  // how many hooks on the way in offer the enter when none takes it over
  } kinds[] = {
      {"sprite", [] { return static_cast<Node*>(Sprite::create()); }, 2},
      {"protected node",
       [] { return static_cast<Node*>(testing::RecordingProtectedNode::create("p", nullptr)); }, 2},
      {"layout", [] { return static_cast<Node*>(ui::Layout::create()); }, 3},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    test::ScopedScriptEngine engine(2);  // before the nodes: they take their script type from it

    // Taken over by the first offer: nothing of the node's own enter runs.
    engine->answer = 1;
    Node* node = k.make();
    Node* child = testing::TestNode::create();
    node->addChild(child);
    node->onEnter();
    EXPECT_FALSE(node->isRunning());
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(engine->nodeActionsOf(node), std::vector<int32_t>{0});

    // Declined: every hook on the way in offers it, then the node enters.
    engine->answer = 0;
    node = k.make();
    node->onEnter();
    EXPECT_TRUE(node->isRunning());
    EXPECT_EQ(engine->nodeActionsOf(node), std::vector<int32_t>(k.offers, 0));
    node->onExit();

    // While the binding is itself calling in, these offers stand aside and leave that state to the node's
    // own hook, which clears it: the node enters and nothing is sent.
    engine->answer = 1;
    engine->inScriptCall = true;
    node = k.make();
    node->onEnter();
    EXPECT_TRUE(node->isRunning());
    EXPECT_TRUE(engine->nodeActionsOf(node).empty());
    EXPECT_FALSE(engine->inScriptCall);
    node->onExit();
  }
}

}  // namespace
}  // namespace mirelo
