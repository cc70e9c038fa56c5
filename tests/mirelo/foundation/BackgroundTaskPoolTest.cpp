#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "mirelo/foundation/BackgroundTaskPool.h"

namespace mirelo {
namespace {

using Kind = BackgroundTaskPool::TaskKind;

TEST(BackgroundTaskPool, RunsTasksAndHandsCallbacksToTheCaller) {
  BackgroundTaskPool* pool = BackgroundTaskPool::getInstance();
  EXPECT_EQ(pool, BackgroundTaskPool::getInstance());
  std::atomic<int> ran{0};
  std::vector<int> callbacks;  // touched only on this thread
  for (Kind kind : {Kind::Io, Kind::Network, Kind::Other}) {
    pool->addTask(
        kind, [&] { ++ran; }, [&callbacks, kind] { callbacks.push_back(static_cast<int>(kind)); });
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (callbacks.size() < 3 && std::chrono::steady_clock::now() < deadline) {
    pool->runCompletedCallbacks();
    std::this_thread::yield();
  }
  EXPECT_EQ(ran.load(), 3);
  EXPECT_EQ(callbacks.size(), 3u);
  BackgroundTaskPool::destroyInstance();
}

// Stopping drops what is queued but lets the running task finish before the thread is joined.
TEST(BackgroundTaskPool, DestroyDropsPendingWorkAndJoinsAfterTheRunningTask) {
  BackgroundTaskPool* pool = BackgroundTaskPool::getInstance();
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> releaseSignal = release.get_future().share();
  std::atomic<bool> runningFinished{false};
  std::atomic<bool> pendingRan{false};
  bool callbackRan = false;
  pool->addTask(
      Kind::Io,
      [&] {
        started.set_value();
        releaseSignal.wait();
        runningFinished = true;
      },
      [&] { callbackRan = true; });
  started.get_future().wait();
  pool->addTask(Kind::Io, [&] { pendingRan = true; });
  ASSERT_EQ(pool->pendingTaskCount(Kind::Io), 1u);

  // The running task is let go only once the stop has emptied the queue, so the queued one cannot slip in.
  std::thread releaser([&] {
    while (pool->pendingTaskCount(Kind::Io) != 0) std::this_thread::yield();
    release.set_value();
  });
  BackgroundTaskPool::destroyInstance();
  releaser.join();
  EXPECT_TRUE(runningFinished.load());
  EXPECT_FALSE(pendingRan.load());
  EXPECT_FALSE(callbackRan);
  BackgroundTaskPool::destroyInstance();  // no pool: nothing
}

}  // namespace
}  // namespace mirelo
