/*
 * Checks the script engine registry singleton: what its event hooks return with and without an
 * installed engine, how the engine's in-script flag gates node events, which deleted objects are
 * handed to the engine, and that destroying the registry deletes the engine. Each test installs a
 * RecordingScriptEngine, which records posted events and dropped objects. TearDown destroys the
 * registry so no engine carries over into the next test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mirelo/foundation/ScriptEngineRegistry.h"
#include "tests/mirelo/foundation/Probe.h"
#include "tests/support/RecordingScriptEngine.h"

namespace mirelo {
namespace {

using testing::Probe;

using test::RecordingScriptEngine;

class ScriptEngineRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override { ScriptEngineRegistry::destroyInstance(); }
  // Installing another engine deletes the one installed before it, as the destroy test shows. The
  // optional flag is set when this engine is deleted.
  RecordingScriptEngine* install(int kind, bool* deleted = nullptr) {
    return RecordingScriptEngine::install(kind, deleted);
  }
};

TEST_F(ScriptEngineRegistryTest, WithNoEngineTheHooksDoNothing) {
  // Starts with no registry at all. The release below goes through the deletion hook, and
  // installedEngine still returning null shows that the hook did not create the registry.
  ScriptEngineRegistry::destroyInstance();
  EXPECT_EQ(ScriptEngineRegistry::installedEngine(), nullptr);
  (new Probe(nullptr))->release();  // a deletion does not create the holder
  EXPECT_EQ(ScriptEngineRegistry::installedEngine(), nullptr);

  // getInstance creates the registry on demand and then keeps returning the same pointer. With no
  // engine, every send call returns false or 0.
  ScriptEngineRegistry* registry = ScriptEngineRegistry::getInstance();
  EXPECT_EQ(registry, ScriptEngineRegistry::getInstance());
  EXPECT_EQ(registry->getScriptEngine(), nullptr);
  Probe node(nullptr);
  EXPECT_FALSE(registry->sendNodeEventOrClearScriptFlag(&node, NodeScriptAction::Enter));
  EXPECT_FALSE(registry->sendNodeEventUnlessInScript(&node, NodeScriptAction::Enter));
  EXPECT_EQ(registry->sendNodeEvent(&node, NodeScriptAction::Exit), 0);
  EXPECT_EQ(registry->sendLayerTouchEvent(&node, EventTouch::Phase::Began, nullptr), 0);
  EXPECT_EQ(registry->sendLayerTouchesEvent(&node, EventTouch::Phase::Ended, {}), 0);
  EXPECT_EQ(registry->sendLayerKeyEvent(&node, true, 1), 0);
  EXPECT_EQ(registry->sendLayerAccelerationEvent(&node, nullptr), 0);
  EXPECT_EQ(registry->sendComponentEvent(&node, ComponentScriptAction::Update, 1), 0);
}

// Each case installs a fresh engine with a set in-script flag and answer, calls one of three node
// hooks, and checks the result, whether an event was posted, and the flag afterwards. From the
// table: OrClear while in script posts nothing, returns 0 and clears the flag. Unless while in
// script posts nothing and leaves the flag set. Always posts even in script and returns the
// engine's answer, 7. OrClear turns answer 5 into 1 and answer 0 into 0.
TEST_F(ScriptEngineRegistryTest, NodeEventsRespectTheInScriptState) {
  enum Hook { OrClear, Unless, Always };
  const struct {
    const char* name;
    Hook hook;
    bool inScript;
    int answer;
    int result;
    bool posted;
    bool inScriptAfter;
  } cases[] = {
      {"or-clear, in script", OrClear, true, 1, 0, false, false},
      {"or-clear, answered", OrClear, false, 5, 1, true, false},
      {"or-clear, answered 0", OrClear, false, 0, 0, true, false},
      {"unless, in script", Unless, true, 1, 0, false, true},
      {"unless, answered", Unless, false, 1, 1, true, false},
      {"always, in script", Always, true, 7, 7, true, true},
  };
  Probe node(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine per case replaces the previous one, so the posted list starts empty and the
    // size check sees only this case's event.
    RecordingScriptEngine* engine = install(1);
    engine->inScriptCall = c.inScript;
    engine->answer = c.answer;
    ScriptEngineRegistry* registry = ScriptEngineRegistry::getInstance();
    int result = 0;
    switch (c.hook) {
      case OrClear:
        result = registry->sendNodeEventOrClearScriptFlag(&node, NodeScriptAction::ExitTransitionDidStart);
        break;
      case Unless:
        result = registry->sendNodeEventUnlessInScript(&node, NodeScriptAction::ExitTransitionDidStart);
        break;
      case Always:
        result = registry->sendNodeEvent(&node, NodeScriptAction::ExitTransitionDidStart);
        break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(engine->inScriptCall, c.inScriptAfter);
    ASSERT_EQ(engine->posted.size(), c.posted ? 1u : 0u);
    if (c.posted) {
      EXPECT_EQ(engine->posted[0].kind, ScriptEventKind::Node);
      EXPECT_EQ(engine->posted[0].node, &node);
      EXPECT_EQ(engine->posted[0].action, 3);
    }
  }
}

// With a kind-1 engine, a deleted object reaches dropped only when it has a script handler id set,
// here 12. With a kind-2 engine, a plain object with no id is dropped too.
TEST_F(ScriptEngineRegistryTest, DeletedObjectsAreDroppedByHandlerIdOrForKindTwo) {
  RecordingScriptEngine* engine = install(1);
  auto* plain = new Probe(nullptr);
  plain->release();
  EXPECT_TRUE(engine->dropped.empty());
  auto* bound = new Probe(nullptr);
  bound->scriptHandlerId_ = 12;
  bound->release();
  EXPECT_EQ(engine->dropped, std::vector<Ref*>{bound});

  // install(2) deletes the kind-1 engine, so engine must point at the new one before dropped is
  // read.
  engine = install(2);
  auto* any = new Probe(nullptr);
  any->release();
  EXPECT_EQ(engine->dropped, std::vector<Ref*>{any});
}

// The second install deletes the first engine. destroyInstance deletes the current one and clears
// installedEngine. A later release must not reach it, a second destroy does nothing, and
// getInstance afterwards yields a registry with no engine.
TEST_F(ScriptEngineRegistryTest, DestroyDeletesTheEngineAndLaterHooksFindNone) {
  bool firstDeleted = false;
  bool secondDeleted = false;
  install(2, &firstDeleted);
  install(2, &secondDeleted);
  EXPECT_TRUE(firstDeleted);
  EXPECT_FALSE(secondDeleted);
  ScriptEngineRegistry::destroyInstance();
  EXPECT_TRUE(secondDeleted);
  EXPECT_EQ(ScriptEngineRegistry::installedEngine(), nullptr);
  (new Probe(nullptr))->release();          // must not reach the deleted engine
  ScriptEngineRegistry::destroyInstance();  // again: nothing
  EXPECT_EQ(ScriptEngineRegistry::getInstance()->getScriptEngine(), nullptr);
}

}  // namespace
}  // namespace mirelo
