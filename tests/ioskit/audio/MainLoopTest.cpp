/*
 * Tests a main loop that runs immediate tasks in posting order and runs timed tasks only once an
 * injected clock reaches their due time; the test clock starts at 100 and moves only by hand.
 */
#include "ioskit/MainLoop.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ioskit::MainLoop::clear();
    // The clock reads now_, so time changes only when a test changes it; TearDown restores the
    // real clock.
    ioskit::MainLoop::setClock([this] { return now_; });
  }
  void TearDown() override {
    ioskit::MainLoop::setClock(nullptr);
    ioskit::MainLoop::clear();
  }
  double now_ = 100.0;
};

TEST_F(MainLoopTest, RunsImmediateTasksInOrderAndTimedTasksOnlyWhenDue) {
  std::string trace;
  ioskit::MainLoop::postAfter(1.0, [&] { trace += "late "; });
  ioskit::MainLoop::post([&] { trace += "a "; });
  ioskit::MainLoop::postAfter(0.5, [&] { trace += "soon "; });
  ioskit::MainLoop::post([&] { trace += "b "; });

  EXPECT_EQ(ioskit::MainLoop::runPending(), 2);
  EXPECT_EQ(trace, "a b ");
  now_ += 0.49;
  EXPECT_EQ(ioskit::MainLoop::runPending(), 0);
  // 0.49 plus 0.6 is 1.09 s after posting, past both due times.
  now_ += 0.6;  // both timed tasks are due now: earliest first
  EXPECT_EQ(ioskit::MainLoop::runPending(), 2);
  EXPECT_EQ(trace, "a b soon late ");
}

TEST_F(MainLoopTest, TaskPostedWhileRunningWaitsForTheNextRun) {
  int runs = 0;
  ioskit::MainLoop::post([&] {
    ++runs;
    ioskit::MainLoop::post([&] { ++runs; });
  });
  EXPECT_EQ(ioskit::MainLoop::runPending(), 1);
  EXPECT_EQ(runs, 1);
  // The nested post waits in the queue and does not run in the same pass.
  EXPECT_EQ(ioskit::MainLoop::pendingCount(), 1);
  EXPECT_EQ(ioskit::MainLoop::runPending(), 1);
  EXPECT_EQ(runs, 2);
}

}  // namespace
