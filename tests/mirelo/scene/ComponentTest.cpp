/*
 * Tests attach components to nodes, and to a bare ComponentContainer, and check the lifecycle
 * calls each one receives. The component used appends "name:event" strings to a log vector owned
 * by the fixture. Adding calls onEnter at once, removing calls onExit and gives back the reference
 * taken on add, and a node's update posts to its script handler when one is bound before it
 * updates its components. ScopedScriptEngine swaps in a recording engine, whose posts show which
 * events reach a binding of each kind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/scene/Component.h"
#include "mirelo/scene/ComponentContainer.h"
#include "tests/mirelo/scene/SceneTestSupport.h"
#include "tests/support/RecordingScriptEngine.h"

namespace mirelo {
namespace {

using testing::TestNode;

// log_ only points at the fixture's vector and is never owned, so that vector must outlive every
// component that may still log.
class RecordingComponent : public Component {
 public:
  static RecordingComponent* create(const std::string& name, std::vector<std::string>* log) {
    auto* component = new RecordingComponent();
    component->setName(name);
    component->log_ = log;
    component->autorelease();
    return component;
  }
  void onEnter() override { log_->push_back(getName() + ":enter"); }
  void onExit() override { log_->push_back(getName() + ":exit"); }
  void update(float) override { log_->push_back(getName() + ":update"); }

 private:
  std::vector<std::string>* log_ = nullptr;
};

class ComponentTest : public ::testing::Test {
 protected:
  std::vector<std::string> log_;  // outlives the pool: components log from their destructors' paths
  AutoreleasePool pool_{"component test"};
};

// The second component with the same name is refused: it gets no owner and keeps only its creating
// reference, a count of 1. The added component has 2, because the node took one more.
TEST_F(ComponentTest, AddEntersAtOnceAndRefusesADuplicateName) {
  auto* node = TestNode::create();
  auto* first = RecordingComponent::create("layout", &log_);
  auto* second = RecordingComponent::create("layout", &log_);
  EXPECT_TRUE(node->addComponent(first));
  EXPECT_FALSE(node->addComponent(second));
  EXPECT_EQ(log_, (std::vector<std::string>{"layout:enter"}));  // the node is not running: enters anyway
  EXPECT_EQ(node->getComponent("layout"), first);
  EXPECT_EQ(first->getOwner(), node);
  EXPECT_EQ(second->getOwner(), nullptr);
  EXPECT_EQ(second->getReferenceCount(), 1u);
  EXPECT_EQ(first->getReferenceCount(), 2u);
}

// removeComponent returns false for a node without a container, for an unknown name and for a
// component already removed. A successful removal calls onExit, clears the owner and drops the
// node's reference, leaving a count of 1.
TEST_F(ComponentTest, RemoveExitsDetachesAndReleases) {
  auto* node = TestNode::create();
  EXPECT_FALSE(node->removeComponent("none"));  // no container yet
  auto* component = RecordingComponent::create("a", &log_);
  node->addComponent(component);
  EXPECT_FALSE(node->removeComponent("never added"));
  EXPECT_TRUE(node->removeComponent(component));
  EXPECT_EQ(component->getOwner(), nullptr);
  EXPECT_EQ(component->getReferenceCount(), 1u);
  EXPECT_EQ(log_, (std::vector<std::string>{"a:enter", "a:exit"}));
  EXPECT_FALSE(node->removeComponent(component));
}

TEST_F(ComponentTest, RemoveAllEmptiesTheContainerAndALaterAddStartsAgain) {
  // The container has a null owner. visit(0.1) updates each component once, and removeAll calls
  // onExit and empties it, so a new "a" is accepted afterwards.
  ComponentContainer container(nullptr);
  EXPECT_TRUE(container.isEmpty());
  container.add(RecordingComponent::create("a", &log_));
  container.add(RecordingComponent::create("b", &log_));
  container.visit(0.1f);
  container.removeAll();
  EXPECT_TRUE(container.isEmpty());
  EXPECT_EQ(container.get("a"), nullptr);
  EXPECT_TRUE(container.add(RecordingComponent::create("a", &log_)));
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "a:update"), 1);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "b:exit"), 1);
}

// A node whose per-frame update a script binding has taken up.
class ScriptedNode : public Node {
 public:
  static ScriptedNode* create() {
    auto* node = new ScriptedNode();
    node->autorelease();
    return node;
  }
  // This writes Node's updateScriptHandler_ directly. Node::update posts a Schedule event with
  // that handler before updating the components.
  void bindUpdateHandler(int32_t handler) { updateScriptHandler_ = handler; }
};

TEST_F(ComponentTest, TheNodesUpdateReachesItsScriptHandlerThenItsComponents) {
  // The onPost hook writes into the same log as the components, so the log shows the script post
  // coming before "a:update".
  test::ScopedScriptEngine engine(0);
  engine->onPost = [this](const test::RecordingScriptEngine::Posted& p) {
    log_.push_back("script " + std::to_string(p.handler));
  };
  auto* node = ScriptedNode::create();
  node->addComponent(RecordingComponent::create("a", &log_));
  log_.clear();
  node->update(0.016f);
  EXPECT_EQ(log_, (std::vector<std::string>{"a:update"}));

  node->bindUpdateHandler(7);
  log_.clear();
  node->update(0.016f);
  EXPECT_EQ(log_, (std::vector<std::string>{"script 7", "a:update"}));
  ASSERT_EQ(engine->posted.size(), 1u);
  EXPECT_EQ(engine->posted[0].kind, ScriptEventKind::Schedule);
  EXPECT_EQ(engine->posted[0].node, node);
  EXPECT_FLOAT_EQ(engine->posted[0].elapsed, 0.016f);

  // Unscheduling the update drops the handler: the binding is told, and later updates skip it.
  node->unscheduleUpdate();
  EXPECT_EQ(engine->droppedHandlers, std::vector<int>{7});
  log_.clear();
  node->update(0.016f);
  EXPECT_EQ(log_, (std::vector<std::string>{"a:update"}));
}

// A component tells a kind-2 script binding of its enter, exit and update (with the seconds); with a binding
// of another kind, or none, they do nothing.
TEST_F(ComponentTest, EnterExitAndUpdateReachAScriptBindingOfKindTwoOnly) {
  const struct {
    const char* what;
    int kind;  // of the binding installed before the component is made; -1 for none
    bool told;
  } cases[] = {{"no binding", -1, false}, {"kind 0", 0, false}, {"kind 1", 1, false}, {"kind 2", 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The optional leaves the no-binding case without any engine, so removing the component there
    // has nothing to post to.
    std::optional<test::ScopedScriptEngine> engine;
    if (c.kind >= 0) engine.emplace(c.kind);
    auto* node = TestNode::create();
    auto* component = Component::create();
    component->setName("c");
    node->addComponent(component);
    node->update(0.25f);
    node->removeComponent("c");
    // With no engine installed, there are no recorded posts to check.
    if (!engine) continue;

    std::vector<std::string> heard;
    for (const test::RecordingScriptEngine::Posted& p : engine->get()->posted) {
      EXPECT_EQ(p.kind, ScriptEventKind::Component);
      EXPECT_EQ(p.node, component);
      heard.push_back(std::to_string(p.action) + " after " + std::to_string(p.elapsed));
    }
    // The calls come in the order add, update(0.25), remove, so actions 0, 2 and 1 follow that
    // order. Only the update carries the elapsed 0.25, and to_string prints six decimals.
    const std::vector<std::string> all{"0 after 0.000000", "2 after 0.250000", "1 after 0.000000"};
    EXPECT_EQ(heard, c.told ? all : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace mirelo
