// Keyboard-style focus: moves through rows, columns and nested layouts in every direction, the focus
// events they announce, and trees on which a search could go round for ever.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventFocus.h"
#include "mirelo/foundation/EventListener.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/ui/FocusNavigationController.h"
#include "mirelo/ui/Layout.h"
#include "mirelo/ui/LinearLayoutParameter.h"
#include "tests/mirelo/scene/SceneTestSupport.h"

namespace mirelo {
namespace {

using ui::Layout;
using ui::Widget;
using Direction = Widget::FocusDirection;

constexpr Direction kDirections[] = {Direction::LEFT, Direction::RIGHT, Direction::UP, Direction::DOWN};

// Hears the focus events.
class FocusListener : public EventListener {
 public:
  static FocusListener* create(std::function<void(EventFocus*)> callback) {
    auto* listener = new FocusListener();
    listener->init(ListenerKind::Custom, "__mr_focus_event",
                   [callback](Event* event) { callback(static_cast<EventFocus*>(event)); });
    listener->autorelease();
    return listener;
  }
  bool hasCallback() const override { return true; }
  EventListener* clone() const override { return nullptr; }
};

class FocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_ = Scene::create();
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
  }
  void TearDown() override {
    Widget::moveFocus(Widget::focusedWidget(), nullptr);
    pool_.clear();
    Director::destroyInstance();
  }

  // A named 10 x 10 widget.
  Widget* widget(const std::string& name) {
    Widget* w = Widget::create();
    w->setSizeFromRenderer(false);
    w->setContentSize(Size(10, 10));
    w->setName(name);
    return w;
  }
  // A layout of the type holding the children, laid out now.
  static Layout* layout(int32_t type, const std::vector<Node*>& children, const std::string& name = "") {
    Layout* l = Layout::create();
    l->setName(name);
    l->setLayoutType(type);
    float w = 0, h = 0;
    for (Node* child : children) {
      l->addChild(child);
      const Size& s = child->getContentSize();
      w = type == Layout::HORIZONTAL ? w + s.width : std::max(w, s.width);
      h = type == Layout::VERTICAL ? h + s.height : std::max(h, s.height);
    }
    l->setContentSize(Size(w, h));
    l->forceLayout();
    return l;
  }
  void show(Node* root) { scene_->addChild(root); }

  static void focus(Widget* w) { Widget::moveFocus(Widget::focusedWidget(), w); }
  // One move from the focused widget; the name of the widget focused afterwards.
  static std::string move(Direction direction) {
    Widget* focused = Widget::focusedWidget();
    focused->findNextFocusTarget(direction, focused);
    return Widget::focusedWidget() ? Widget::focusedWidget()->getName() : "none";
  }

  Scene* scene_ = nullptr;
  AutoreleasePool pool_{"focus"};
};

struct MoveCase {
  const char* from;
  Direction direction;
  const char* to;
};

void runMoves(const std::map<std::string, Widget*>& widgets, const std::vector<MoveCase>& moves,
              const std::function<std::string(Direction)>& move) {
  for (const MoveCase& m : moves) {
    SCOPED_TRACE(::testing::Message() << m.from << " " << static_cast<int>(m.direction));
    Widget::moveFocus(Widget::focusedWidget(), widgets.at(m.from));
    ASSERT_TRUE(widgets.at(m.from)->isFocused());
    EXPECT_EQ(move(m.direction), m.to);
  }
}

TEST_F(FocusTest, MovesAlongARowAndAColumnAndStopAtTheirEnds) {
  std::map<std::string, Widget*> w;
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) w[name] = widget(name);
  Layout* row = layout(Layout::HORIZONTAL, {w["a"], w["b"], w["c"]});
  Layout* column = layout(Layout::VERTICAL, {w["d"], w["e"], w["f"]});
  column->setPosition(Vec2(0, 20));
  show(row);
  show(column);
  runMoves(w,
           {
               {"a", Direction::RIGHT, "b"},
               {"b", Direction::RIGHT, "c"},
               {"c", Direction::RIGHT, "c"},  // the end of the row, nothing around it
               {"c", Direction::LEFT, "b"},
               {"a", Direction::LEFT, "a"},
               {"b", Direction::UP, "b"},  // across the row: nothing encloses it
               {"b", Direction::DOWN, "b"},
               {"d", Direction::DOWN, "e"},
               {"f", Direction::UP, "e"},
               {"f", Direction::DOWN, "f"},
               {"d", Direction::UP, "d"},
               {"e", Direction::LEFT, "e"},
               {"e", Direction::RIGHT, "e"},
           },
           move);

  // Looping rows wrap; children that take no focus are passed over.
  row->setLoopFocus(true);
  w["b"]->setFocusEnabled(false);
  runMoves(w,
           {
               {"c", Direction::RIGHT, "a"},
               {"a", Direction::LEFT, "c"},
               {"a", Direction::RIGHT, "c"},
               {"c", Direction::LEFT, "a"},
           },
           move);
}

TEST_F(FocusTest, MovesBetweenNestedLayoutsToTheNearestChild) {
  // A column of two rows: a b c above d e f.
  std::map<std::string, Widget*> w;
  for (const char* name : {"a", "b", "c", "d", "e", "f", "x"}) w[name] = widget(name);
  Layout* top = layout(Layout::HORIZONTAL, {w["a"], w["b"], w["c"]}, "top");
  Layout* bottom = layout(Layout::HORIZONTAL, {w["d"], w["e"], w["f"]}, "bottom");
  Layout* column = layout(Layout::VERTICAL, {top, bottom}, "column");
  // And a widget left of the column, in a row with it.
  Layout* outer = layout(Layout::HORIZONTAL, {w["x"], column}, "outer");
  show(outer);
  runMoves(w,
           {
               {"b", Direction::DOWN, "e"},
               {"f", Direction::UP, "c"},
               {"a", Direction::DOWN, "d"},
               {"e", Direction::DOWN, "e"},  // the bottom of the column
               {"c", Direction::RIGHT, "c"},
               {"x", Direction::RIGHT, "a"},  // into the column at the child nearest to x
               {"d", Direction::LEFT, "x"},   // out of the column to the row around it
           },
           move);
}

TEST_F(FocusTest, EveryMoveAnnouncesOneEventAfterBothWidgetsChanged) {
  Widget* a = widget("a");
  Widget* b = widget("b");
  show(layout(Layout::HORIZONTAL, {a, b}));
  std::vector<std::string> events;
  auto* listener = FocusListener::create([&events](EventFocus* event) {
    Widget* losing = event->getWidgetLosingFocus();
    Widget* gaining = event->getWidgetGettingFocus();
    events.push_back((losing ? losing->getName() : "none") + ">" + (gaining ? gaining->getName() : "none") +
                     (losing && losing->isFocused() ? " losing still focused" : "") +
                     (gaining && !gaining->isFocused() ? " gaining not focused" : ""));
  });
  listener->setFixedPriority(1);
  listener->setRegistered(true);
  listener->setPaused(false);
  Director::getInstance()->getEventDispatcher()->addListener(listener);

  focus(a);
  move(Direction::RIGHT);
  Widget::moveFocus(b, b);  // the same widget: nothing
  move(Direction::RIGHT);   // the end: nothing moves
  EXPECT_EQ(events, (std::vector<std::string>{"none>a", "a>b"}));
  EXPECT_FALSE(a->isFocused());
  EXPECT_EQ(Widget::focusedWidget(), b);
  Director::getInstance()->getEventDispatcher()->removeListener(listener);
}

// Installs the process-wide focus-navigation controller, as whatever makes one would.
class NavigatedWidget : public Widget {
 public:
  static void install(ui::FocusNavigationController* controller) { focusNavigationController_ = controller; }
  static ui::FocusNavigationController* installed() { return focusNavigationController_; }
};

TEST_F(FocusTest, TheNavigationControllerFollowsTheFocusAndGoesWithTheFocusedWidget) {
  int heard = 0;
  auto* controller =
      new ui::FocusNavigationController(FocusListener::create([&heard](EventFocus*) { ++heard; }), 1);
  NavigatedWidget::install(controller);
  Widget* a = widget("a");
  Widget* b = widget("b");
  a->retain();
  b->retain();
  pool_.clear();  // ours are the only references now

  focus(a);
  EXPECT_EQ(controller->getFocusedWidget(), a);
  focus(b);
  EXPECT_EQ(controller->getFocusedWidget(), b);
  EXPECT_EQ(heard, 2);
  a->release();  // not focused: the controller stays
  EXPECT_EQ(NavigatedWidget::installed(), controller);
  b->release();  // the focused widget takes the controller and its listener with it
  EXPECT_EQ(NavigatedWidget::installed(), nullptr);
  EXPECT_EQ(Widget::focusedWidget(), nullptr);
  focus(widget("c"));
  EXPECT_EQ(heard, 2);
}

TEST_F(FocusTest, SearchesAlwaysEnd) {
  // Trees where the rules hand the focus round in circles, meet no plain widget, or find no child
  // that takes focus. Every move from every widget in every direction must come back, leaving at most
  // one widget focused.
  struct Tree {
    const char* name;
    std::function<Layout*(std::vector<Widget*>& all)> build;
  };
  auto make = [this](std::vector<Widget*>& all, const std::string& name) {
    Widget* w = widget(name);
    all.push_back(w);
    return w;
  };
  auto holder = [](std::vector<Widget*>& all, Layout* l) {
    all.push_back(l);
    return l;
  };
  const Tree trees[] = {
      {"widgets that take no focus followed by plain nodes",
       [&](std::vector<Widget*>& all) {
         Widget* a = make(all, "a");
         Widget* b = make(all, "b");
         a->setFocusEnabled(false);
         b->setFocusEnabled(false);
         Layout* row =
             layout(Layout::HORIZONTAL, {a, b, testing::TestNode::create(), testing::TestNode::create()});
         row->setLoopFocus(true);
         return holder(all, row);
       }},
      {"only empty layouts: no plain widget to measure from",
       [&](std::vector<Widget*>& all) {
         Layout* inner1 = holder(all, layout(Layout::VERTICAL, {}));
         Layout* inner2 = holder(all, layout(Layout::HORIZONTAL, {}));
         Layout* outer = layout(Layout::VERTICAL, {inner1, inner2});
         outer->setLoopFocus(true);
         return holder(all, outer);
       }},
      {"nested looping layouts around one widget",
       [&](std::vector<Widget*>& all) {
         Widget* a = make(all, "a");
         Layout* inner = holder(all, layout(Layout::HORIZONTAL, {a}));
         inner->setLoopFocus(true);
         Layout* middle =
             holder(all, layout(Layout::VERTICAL, {inner, holder(all, layout(Layout::VERTICAL, {}))}));
         middle->setLoopFocus(true);
         Layout* outer = layout(Layout::HORIZONTAL, {middle, make(all, "b")});
         outer->setLoopFocus(true);
         return holder(all, outer);
       }},
      {"a child layout whose way in takes no focus",
       [&](std::vector<Widget*>& all) {
         // The row hands the focus to its first focusable child, the inner layout, which has no focusable
         // child of its own and hands it back: round and round without a memory of what was asked.
         Layout* closed = holder(all, layout(Layout::HORIZONTAL, {make(all, "w")}));
         closed->setFocusEnabled(false);
         Layout* inner = holder(all, layout(Layout::VERTICAL, {closed}));
         Layout* row = layout(Layout::HORIZONTAL, {inner, make(all, "a")});
         return holder(all, row);
       }},
      {"children of a layout without layout parameters",
       [&](std::vector<Widget*>& all) {
         Layout* none = holder(all, layout(Layout::ABSOLUTE, {make(all, "a"), make(all, "b")}));
         Layout* outer = layout(Layout::VERTICAL, {none, make(all, "c")});
         return holder(all, outer);
       }},
      {"layouts that keep the focus to themselves",
       [&](std::vector<Widget*>& all) {
         Layout* inner = holder(all, layout(Layout::HORIZONTAL, {make(all, "a"), make(all, "b")}));
         inner->setPassFocusToChild(false);
         Layout* outer = layout(Layout::VERTICAL, {inner, make(all, "c")});
         outer->setLoopFocus(true);
         outer->setPassFocusToChild(false);
         return holder(all, outer);
       }},
  };
  for (const Tree& tree : trees) {
    SCOPED_TRACE(tree.name);
    std::vector<Widget*> all;
    Layout* root = tree.build(all);
    show(root);
    for (Widget* start : all) {
      for (Direction direction : kDirections) {
        focus(start);
        Widget* focused = Widget::focusedWidget();
        ASSERT_NE(focused, nullptr);
        focused->findNextFocusTarget(direction, focused);
        int count = 0;
        for (Widget* w : all) count += w->isFocused() ? 1 : 0;
        EXPECT_LE(count, 1) << start->getName() << " " << static_cast<int>(direction);
      }
    }
    // Without plain widgets the size of a layout is its children's sum, never a division by none.
    const Size size = root->accumulatedSize();
    EXPECT_FALSE(std::isnan(size.width) || std::isnan(size.height));
    scene_->removeChild(root);
  }
}

}  // namespace
}  // namespace mirelo
