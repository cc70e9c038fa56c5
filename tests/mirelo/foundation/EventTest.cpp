/*
 * Exercises the event value types and listener classes directly, with no dispatcher. Touch tracks
 * start, previous and current positions and maps them through a static converter. Each event kind
 * stores what it was built with. Each listener kind has its own rule for when hasCallback counts
 * it as usable, and getEventCallback forwards a raw event to the matching typed handler. clone
 * copies callbacks and settings but not registration, pause, priority or claimed touches, and
 * claims on a touch must not carry over to a new touch built at the same address.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/EventAcceleration.h"
#include "mirelo/foundation/EventCustom.h"
#include "mirelo/foundation/EventFocus.h"
#include "mirelo/foundation/EventKeyboard.h"
#include "mirelo/foundation/EventListenerAcceleration.h"
#include "mirelo/foundation/EventListenerCustom.h"
#include "mirelo/foundation/EventListenerKeyboard.h"
#include "mirelo/foundation/EventListenerTouchAllAtOnce.h"
#include "mirelo/foundation/EventListenerTouchOneByOne.h"
#include "mirelo/foundation/EventTouch.h"
#include "mirelo/foundation/Touch.h"

namespace mirelo {
namespace {

class EventTest : public ::testing::Test {
 protected:
  // Clears whatever the test body left in the current autorelease pool, so listeners made with
  // create() in one test are gone before the next test starts.
  void TearDown() override { AutoreleasePoolStack::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(EventTest, TouchKeepsStartAndPreviousPoints) {
  Touch touch;
  // The first setTouchInfo fills start, previous and current with the same point, so all three
  // read (10, 20) in the loop below.
  touch.setTouchInfo(3, 10, 20);
  EXPECT_EQ(touch.getId(), 3);
  for (const Vec2& p :
       {touch.getStartLocationInView(), touch.getLocationInView(), touch.getPreviousLocationInView()}) {
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.y, 20);
  }
  // After two more updates, start stays at (10, 20), previous is the second-to-last point (15, 25)
  // and current is the last (30, 40).
  touch.setTouchInfo(3, 15, 25);
  touch.setTouchInfo(3, 30, 40);
  EXPECT_FLOAT_EQ(touch.getStartLocationInView().x, 10);
  EXPECT_FLOAT_EQ(touch.getPreviousLocationInView().x, 15);
  EXPECT_FLOAT_EQ(touch.getPreviousLocationInView().y, 25);
  EXPECT_FLOAT_EQ(touch.getLocationInView().x, 30);
  EXPECT_FLOAT_EQ(touch.getLocationInView().y, 40);
}

TEST_F(EventTest, TouchLocationGoesThroughTheInstalledConversion) {
  Touch touch;
  touch.setTouchInfo(0, 10, 20);
  // The converter is static and shared by every Touch, so it is reset to nullptr before the
  // checks; a test that fails must not leave it flipping y for later tests. Here (10, 20) becomes
  // (10, 100 - 20) = (10, 80).
  Touch::setLocationConverter([](const Vec2& p) { return Vec2(p.x, 100 - p.y); });
  const Vec2 gl = touch.getLocation();
  Touch::setLocationConverter(nullptr);
  EXPECT_FLOAT_EQ(gl.x, 10);
  EXPECT_FLOAT_EQ(gl.y, 80);
}

TEST_F(EventTest, NewEventsStartEmptyAndUnstopped) {
  EventTouch touchEvent;
  EXPECT_TRUE(touchEvent.getTouches().empty());
  EXPECT_GE(touchEvent.getTouches().capacity(), 15u);
  EXPECT_FALSE(touchEvent.isStopped());
  EXPECT_EQ(touchEvent.getCurrentTarget(), nullptr);
  EXPECT_EQ(touchEvent.getKind(), EventKind::Touch);

  EventCustom custom("x");
  EXPECT_EQ(custom.getKind(), EventKind::Custom);
  EXPECT_EQ(custom.getUserData(), nullptr);
}

TEST_F(EventTest, FocusEventTakesLosingWidgetFirst) {
  auto* losing = reinterpret_cast<ui::Widget*>(0x10);
  auto* gaining = reinterpret_cast<ui::Widget*>(0x20);
  EventFocus focus(losing, gaining);
  EXPECT_EQ(focus.getWidgetLosingFocus(), losing);
  EXPECT_EQ(focus.getWidgetGettingFocus(), gaining);
}

TEST_F(EventTest, AccelerationEventCopiesTheSample) {
  Acceleration sample(0.1, 0.2, -1, 5);
  EventAcceleration event(sample);
  // Changing the local sample after construction shows the event keeps its own copy, not a pointer
  // to the caller's value; the reference count of 1 shows the event alone holds that copy.
  sample.x = 9;
  EXPECT_DOUBLE_EQ(event.getAcceleration()->x, 0.1);
  EXPECT_DOUBLE_EQ(event.getAcceleration()->z, -1);
  EXPECT_DOUBLE_EQ(event.getAcceleration()->timestamp, 5);
  EXPECT_EQ(event.getAcceleration()->getReferenceCount(), 1u);
}

// hasCallback decides whether the dispatcher accepts a listener at all.
TEST_F(EventTest, HasCallbackRequiresTheCallbacksEachKindNeeds) {
  // One-by-one listeners count as usable only with a began callback. All-at-once listeners accept
  // any single callback, cancelled included. Keyboard listeners accept a released callback alone.
  // Acceleration and custom listeners need a non-null callback passed to create.
  auto noop2 = [](Touch*, Event*) {};
  auto* oneByOne = EventListenerTouchOneByOne::create();
  EXPECT_FALSE(oneByOne->hasCallback());
  oneByOne->setMovedCallback(noop2);
  oneByOne->setEndedCallback(noop2);
  EXPECT_FALSE(oneByOne->hasCallback()) << "only a began callback makes a one-by-one listener usable";
  oneByOne->setBeganCallback([](Touch*, Event*) { return true; });
  EXPECT_TRUE(oneByOne->hasCallback());

  auto* allAtOnce = EventListenerTouchAllAtOnce::create();
  EXPECT_FALSE(allAtOnce->hasCallback());
  allAtOnce->setCancelledCallback([](const std::vector<Touch*>&, Event*) {});
  EXPECT_TRUE(allAtOnce->hasCallback());

  auto* keyboard = EventListenerKeyboard::create();
  EXPECT_FALSE(keyboard->hasCallback());
  keyboard->setKeyReleasedCallback([](EventKeyboard::KeyCode, Event*) {});
  EXPECT_TRUE(keyboard->hasCallback());

  EXPECT_FALSE(EventListenerAcceleration::create(nullptr)->hasCallback());
  EXPECT_TRUE(EventListenerAcceleration::create([](Acceleration*, Event*) {})->hasCallback());

  EXPECT_FALSE(EventListenerCustom::create("e", nullptr)->hasCallback());
  EXPECT_TRUE(EventListenerCustom::create("e", [](EventCustom*) {})->hasCallback());
}

// Each kind gets a fixed listener id, except custom listeners, which use the event name given to
// create, here "game_over". A new listener is paused and unregistered until something registers
// it, yet still enabled, and has no node.
TEST_F(EventTest, NewListenersStartUnregisteredPausedAndEnabledWithTheirIds) {
  struct Case {
    EventListener* listener;
    ListenerKind kind;
    std::string id;
  };
  const Case cases[] = {
      {EventListenerTouchOneByOne::create(), ListenerKind::TouchOneByOne, "__mr_touch_one_by_one"},
      {EventListenerTouchAllAtOnce::create(), ListenerKind::TouchAllAtOnce, "__mr_touch_all_at_once"},
      {EventListenerKeyboard::create(), ListenerKind::Keyboard, "__mr_keyboard"},
      {EventListenerAcceleration::create([](Acceleration*, Event*) {}), ListenerKind::Acceleration,
       "__mr_acceleration"},
      {EventListenerCustom::create("game_over", [](EventCustom*) {}), ListenerKind::Custom, "game_over"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.listener->getListenerKind(), c.kind);
    EXPECT_EQ(c.listener->getListenerId(), c.id);
    EXPECT_FALSE(c.listener->isRegistered());
    EXPECT_TRUE(c.listener->isPaused());
    EXPECT_TRUE(c.listener->isEnabled());
    EXPECT_EQ(c.listener->getNode(), nullptr);
  }
}

TEST_F(EventTest, ForwardingCallbacksPickTheRightHandler) {
  std::vector<std::string> log;
  auto* keyboard = EventListenerKeyboard::create();
  keyboard->setKeyPressedCallback(
      [&](EventKeyboard::KeyCode k, Event*) { log.push_back("down " + std::to_string(k)); });
  keyboard->setKeyReleasedCallback(
      [&](EventKeyboard::KeyCode k, Event*) { log.push_back("up " + std::to_string(k)); });
  EventKeyboard down(7, true), up(8, false);
  // getEventCallback picks the handler from the event: EventKeyboard(7, true) reaches the pressed
  // callback and EventKeyboard(8, false) the released one, giving "down 7" then "up 8".
  keyboard->getEventCallback()(&down);
  keyboard->getEventCallback()(&up);
  EXPECT_EQ(log, (std::vector<std::string>{"down 7", "up 8"}));

  // A pressed key with only a released callback reaches nothing.
  auto* releasedOnly = EventListenerKeyboard::create();
  releasedOnly->setKeyReleasedCallback([&](EventKeyboard::KeyCode, Event*) { log.push_back("wrong"); });
  releasedOnly->getEventCallback()(&down);
  EXPECT_EQ(log.size(), 2u);

  // An acceleration listener built without a callback must not call an empty function.
  auto* empty = EventListenerAcceleration::create(nullptr);
  EventAcceleration sample(Acceleration(1, 2, 3, 4));
  // Passes as long as the call returns without crashing or throwing; nothing is logged.
  empty->getEventCallback()(&sample);

  double seenY = 0;
  auto* acc = EventListenerAcceleration::create([&](Acceleration* a, Event*) { seenY = a->y; });
  acc->getEventCallback()(&sample);
  EXPECT_DOUBLE_EQ(seenY, 2);
}

TEST_F(EventTest, CloneCopiesCallbacksButStartsUnregisteredAndPaused) {
  int began = 0;
  auto* original = EventListenerTouchOneByOne::create();
  // The lambda returns true on every call, since began is at least 1 after the increment, and it
  // counts the calls.
  original->setBeganCallback([&](Touch*, Event*) { return ++began > 0; });
  original->setSwallowTouches(true);
  original->setRegistered(true);
  original->setPaused(false);
  original->setFixedPriority(4);
  Touch touch;
  original->claim(&touch);

  // Swallowing and callbacks carry over. Registration, pause state and fixed priority (4 becomes
  // 0) are reset, so the copy must be added on its own.
  EventListenerTouchOneByOne* copy = original->clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  EXPECT_FALSE(copy->isRegistered());
  EXPECT_TRUE(copy->isPaused());
  EXPECT_EQ(copy->getFixedPriority(), 0);
  EXPECT_TRUE(copy->isSwallowTouches());
  // The copy never saw the touch begin, so it must not follow its later phases.
  EXPECT_FALSE(copy->isClaiming(&touch));
  // The copy's began callback shares the captured counter, so calling it raises began to 1.
  EXPECT_TRUE(copy->getBeganCallback()(&touch, nullptr));
  EXPECT_EQ(began, 1);

  auto* custom = EventListenerCustom::create("ping", [&](EventCustom*) { ++began; });
  EventListenerCustom* customCopy = custom->clone();
  EXPECT_EQ(customCopy->getListenerId(), "ping");
  EventCustom ping("ping");
  // The cloned custom listener keeps the "ping" id and the original lambda, raising began to 2.
  customCopy->getEventCallback()(&ping);
  EXPECT_EQ(began, 2);
}

TEST_F(EventTest, ClaimsTellANewTouchFromAReleasedOneAtTheSameAddress) {
  auto* listener = EventListenerTouchOneByOne::create();
  alignas(Touch) unsigned char storage[sizeof(Touch)];
  auto* first = new (storage) Touch();
  listener->claim(first);
  EXPECT_TRUE(listener->isClaiming(first));
  // The first touch is destroyed before its storage is reused, so the second is a new object at
  // the same address.
  first->~Touch();
  // A new touch built in the same memory is a different touch.
  auto* second = new (storage) Touch();
  // The listener still holds the claim on the first touch, yet a touch at the same address does
  // not match it.
  EXPECT_FALSE(listener->isClaiming(second));
  listener->claim(second);
  EXPECT_TRUE(listener->isClaiming(second));
  listener->unclaim(second);
  // Unclaiming the only claimed touch leaves the listener with no claims.
  EXPECT_FALSE(listener->hasClaims());
  second->~Touch();
}

}  // namespace
}  // namespace mirelo
