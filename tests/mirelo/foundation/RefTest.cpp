/*
 * Tests reference counting and the autorelease pool by counting deletions. A local Probe writes
 * its tag to a log when it is destroyed. Each test builds Probes, retains, releases or
 * autoreleases them, clears the engine's current pool through pool(), and then compares the log.
 * That pool is shared by every test, so tests that compare a log clear it first to drop anything
 * left behind by earlier tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/Ref.h"

namespace mirelo {
namespace {

// Records its own destruction and can run a callback from its destructor.
class Probe : public Ref {
 public:
  explicit Probe(std::vector<int>* log, int tag, std::function<void()> onDelete = {})
      : log_(log), tag_(tag), onDelete_(std::move(onDelete)) {}
  ~Probe() override {
    // The log must outlive the Probe, because the destructor writes to it without a check.
    log_->push_back(tag_);
    if (onDelete_) onDelete_();
  }

 private:
  std::vector<int>* log_;
  int tag_;
  std::function<void()> onDelete_;
};

AutoreleasePool* pool() {
  return AutoreleasePoolStack::getInstance()->getCurrentPool();
}

TEST(Ref, ObjectIdsIncreaseByOnePerObject) {
  std::vector<int> log;
  auto* a = new Probe(&log, 1);
  auto* b = new Probe(&log, 2);
  EXPECT_EQ(b->getObjectId(), a->getObjectId() + 1);
  EXPECT_GE(a->getObjectId(), 1u);
  a->release();
  b->release();
}

// Objects are made on other threads too (decoders of pictures): no two may share an id.
TEST(Ref, ObjectsMadeOnSeveralThreadsAtOnceGetDistinctIds) {
  struct Plain : Ref {};
  constexpr int kThreads = 4;
  constexpr int kObjects = 5000;
  // Each thread pushes only into its own vector, and the vectors are merged after the joins; 4
  // threads times 5000 objects must give 20000 distinct ids.
  std::vector<std::vector<unsigned int>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&ids, t] {
      for (int i = 0; i < kObjects; ++i) {
        auto* object = new Plain();
        ids[t].push_back(object->getObjectId());
        object->release();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<unsigned int> distinct;
  for (const auto& some : ids) distinct.insert(some.begin(), some.end());
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads * kObjects));
}

TEST(Ref, ReleaseAtOneDeletesBeforeReturning) {
  std::vector<int> log;
  auto* a = new Probe(&log, 7);
  // The retain lifts the count to 2, so the first release only brings it back to 1; the second
  // release, from 1, deletes at once.
  a->retain();
  a->release();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(a->getReferenceCount(), 1u);
  a->release();
  EXPECT_EQ(log, std::vector<int>{7});
}

TEST(AutoreleasePool, ClearReleasesInOrderAndKeepsRetainedObjects) {
  std::vector<int> log;
  pool()->clear();
  auto* kept = new Probe(&log, 1);
  kept->autorelease();
  // Autorelease plus retain leaves the count at 2, so the clear drops it to 1 and only Probes 2
  // and 3 are deleted.
  kept->retain();
  (new Probe(&log, 2))->autorelease();
  (new Probe(&log, 3))->autorelease();
  pool()->clear();
  EXPECT_EQ(log, (std::vector<int>{2, 3}));
  EXPECT_EQ(kept->getReferenceCount(), 1u);
  kept->release();
  pool()->clear();  // clearing an empty pool does nothing
  EXPECT_EQ(log, (std::vector<int>{2, 3, 1}));
}

TEST(AutoreleasePool, AutoreleasedTwiceIsReleasedTwice) {
  std::vector<int> log;
  auto* p = new Probe(&log, 1);
  p->retain();
  // Each autorelease queues one release, so the two releases from the clear take the count from 2
  // to 0 and delete it once.
  p->autorelease();
  p->autorelease();
  pool()->clear();
  EXPECT_EQ(log, std::vector<int>{1});
}

TEST(AutoreleasePool, ObjectsAutoreleasedDuringClearWaitForTheNextClear) {
  std::vector<int> log;
  pool()->clear();
  (new Probe(&log, 1, [&] { (new Probe(&log, 2))->autorelease(); }))->autorelease();
  // Probe 1's destructor autoreleases Probe 2 during the clear; Probe 2 stays in the pool, which
  // then has size 1, until the next clear.
  pool()->clear();
  EXPECT_EQ(log, std::vector<int>{1});
  EXPECT_EQ(pool()->size(), 1u);
  pool()->clear();
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST(AutoreleasePool, TheEnginePoolHasItsName) {
  EXPECT_EQ(pool()->getName(), "mirelo autorelease pool");
}

}  // namespace
}  // namespace mirelo
