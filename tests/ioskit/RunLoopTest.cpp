/*
 * Tests that drive the main run loop headlessly on a virtual clock. Headless::step advances time
 * by whole refreshes, firing scheduled display links and running posted callbacks, so each test
 * can count firings and timestamps exactly. The fixture holds the shared main loop and resets it
 * after every test, so links or posts left by one test never reach the next. Together the tests
 * fix when links fire, how the loop holds their lifetime, and the order in which posted work runs.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ioskit/Application.h"
#include "ioskit/Clock.h"
#include "ioskit/DisplayLink.h"
#include "ioskit/Headless.h"
#include "ioskit/RunLoop.h"

namespace ioskit {
namespace {

class RunLoopTest : public ::testing::Test {
 protected:
  // TearDown runs even after a failed assertion, so the process-wide main loop is always cleared.
  void TearDown() override { RunLoop::main().reset(); }
  RunLoop& loop = RunLoop::main();
};

TEST_F(RunLoopTest, VirtualClockMovesOnlyByRefreshesAndAdvances) {
  ASSERT_TRUE(Clock::isVirtual());
  double start = Clock::now();
  EXPECT_EQ(Clock::now(), start) << "virtual time stands still between steps";
  Headless::step(60);
  // Sixty refreshes make exactly one second of virtual time.
  EXPECT_NEAR(Clock::now() - start, 1.0, 1e-9);
  Headless::step(6000);
  // Counted, not summed: 6060 refreshes are exactly 101 s, with no drift.
  EXPECT_NEAR(Clock::now() - start, 101.0, 1e-9);
  Clock::advance(0.5);
  EXPECT_NEAR(Clock::now() - start, 101.5, 1e-9);
  // Neither a negative step nor a NaN step moves the clock, as the check below shows.
  Clock::advance(-1);
  Clock::advance(std::numeric_limits<double>::quiet_NaN());
  EXPECT_NEAR(Clock::now() - start, 101.5, 1e-9) << "time never goes back";
}

TEST_F(RunLoopTest, DisplayLinkFiresEveryFrameIntervalRefreshes) {
  struct Case {
    int interval, refreshes, fires;
  } cases[] = {{1, 30, 30}, {2, 30, 15}, {15, 30, 2}, {15, 14, 0}, {60, 59, 0}, {60, 60, 1}};
  for (const Case& c : cases) {
    int fires = 0;
    std::vector<double> stamps;
    auto link = DisplayLink::create([&](DisplayLink& l) {
      ++fires;
      stamps.push_back(l.timestamp());
    });
    ASSERT_TRUE(link->setFrameInterval(c.interval));
    link->addToRunLoop(loop);
    Headless::step(c.refreshes);
    EXPECT_EQ(fires, c.fires) << "interval " << c.interval << " over " << c.refreshes;
    for (size_t i = 1; i < stamps.size(); ++i) {
      // Consecutive fires must be exactly interval refreshes apart in virtual time.
      EXPECT_NEAR(stamps[i] - stamps[i - 1], c.interval * Clock::kRefreshInterval, 1e-9);
    }
    if (!stamps.empty()) EXPECT_EQ(stamps.back(), Clock::now()) << "a link sees the time of its refresh";
    // Unscheduling here leaves the loop empty for the next case.
    link->invalidate();
  }
}

TEST_F(RunLoopTest, FrameIntervalBelowOneIsRefused) {
  // A null callback is accepted; this test never steps the loop, so nothing would call it.
  auto link = DisplayLink::create(nullptr);
  ASSERT_TRUE(link->setFrameInterval(15));
  EXPECT_FALSE(link->setFrameInterval(0));
  EXPECT_FALSE(link->setFrameInterval(-3));
  // Refused values leave the previous interval in place.
  EXPECT_EQ(link->frameInterval(), 15);
}

// The run loop keeps a scheduled link alive until it is invalidated, as the platform does; a link may be
// invalidated and replaced from inside its own callback, as the director does when it changes its interval
// during a frame.
TEST_F(RunLoopTest, LinksLiveUntilInvalidatedAndMayBeReplacedFromTheirCallback) {
  int oldFires = 0, newFires = 0;
  std::shared_ptr<DisplayLink> replacement;
  {
    // The handle goes out of scope at the end of this block, so only the loop's own reference
    // keeps the link alive.
    auto link = DisplayLink::create([&](DisplayLink& self) {
      ++oldFires;
      if (oldFires == 2) {
        self.invalidate();
        replacement = DisplayLink::create([&](DisplayLink&) { ++newFires; });
        replacement->setFrameInterval(15);
        // RunLoop::current() is the loop that is firing this callback, which here is the main
        // loop.
        replacement->addToRunLoop(RunLoop::current());
      }
    });
    link->addToRunLoop(loop);
  }
  EXPECT_EQ(loop.displayLinkCount(), 1u) << "dropping the handle does not unschedule the link";
  Headless::step(2);
  EXPECT_EQ(oldFires, 2);
  EXPECT_EQ(newFires, 0) << "a link added during a refresh waits for the next one";
  // A count of one means the invalidated link is already gone and only the replacement remains.
  ASSERT_EQ(loop.displayLinkCount(), 1u);
  EXPECT_EQ(loop.displayLinks().front()->frameInterval(), 15);
  // At interval 15, thirty more refreshes give the replacement two fires, and the old link never
  // fires again.
  Headless::step(30);
  EXPECT_EQ(oldFires, 2);
  EXPECT_EQ(newFires, 2);
  replacement->invalidate();
  EXPECT_EQ(loop.displayLinkCount(), 0u);
  EXPECT_FALSE(replacement->isScheduled());
}

TEST_F(RunLoopTest, LinkInvalidatedByAnEarlierCallbackDoesNotFireInThatRefresh) {
  int secondFires = 0;
  std::shared_ptr<DisplayLink> second = DisplayLink::create([&](DisplayLink&) { ++secondFires; });
  // The first callback holds only a weak reference, so it does not keep the second link alive.
  std::weak_ptr<DisplayLink> weakSecond = second;
  auto first = DisplayLink::create([&](DisplayLink&) {
    if (auto s = weakSecond.lock()) s->invalidate();
  });
  // The first link is added before the second, so in each refresh its callback runs first and
  // invalidates the second before that link's turn.
  first->addToRunLoop(loop);
  second->addToRunLoop(loop);
  second.reset();  // the run loop's reference is the last one; invalidating it frees the link
  Headless::step(3);
  EXPECT_EQ(secondFires, 0);
  EXPECT_TRUE(weakSecond.expired());
  first->invalidate();
}

TEST_F(RunLoopTest, PostedCallbacksRunInOrderOnTheNextPass) {
  std::vector<int> order;
  loop.post([&] {
    order.push_back(1);
    loop.post([&] { order.push_back(3); });  // posted while running: the pass after
  });
  // A post from another thread joins the same queue. Joining before stepping fixes the order: 1
  // was queued before 2.
  std::thread other([&] { loop.post([&] { order.push_back(2); }); });
  other.join();
  EXPECT_TRUE(order.empty()) << "nothing runs before the loop does";
  // One pass runs all that was queued before it began, which is 1 and 2, but not 3, which was
  // queued during the pass.
  Headless::step(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  Headless::step(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace ioskit
