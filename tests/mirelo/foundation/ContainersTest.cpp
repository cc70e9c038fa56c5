/*
 * Tests the reference counting of the Vector, Map and RefArray containers using Probe objects,
 * whose destruction the tests observe through the log they are given. A new Probe starts with one
 * reference held by the test; containers retain on insert, so most tests release right after
 * inserting to leave the container as the only owner, then read the log to see when and in what
 * order objects died. Several Probes also run a callback while dying, which the tests use to look
 * at the container in the middle of a removal and confirm that the object has already left it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/Map.h"
#include "mirelo/foundation/RefArray.h"
#include "mirelo/foundation/Vector.h"
#include "tests/mirelo/foundation/Probe.h"

namespace mirelo {
namespace {

using testing::Probe;
using Log = std::vector<int>;

// Releases whatever the current autorelease pool holds; clearing it before a test keeps earlier
// autoreleased objects out of that test's counts.
void clearPool() {
  AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

// ---- Vector ----

TEST(Vector, AutoreleasedObjectEndsOwnedByTheVectorAloneAndEraseDeletesIt) {
  // Counts traced: new gives 1, pushBack 2, clearing the pool 1, so the vector alone keeps the
  // Probe alive until erase drops it to 0 and the log gets its tag.
  Log log;
  clearPool();
  Vector<Probe*> v;
  auto* p = new Probe(&log, 1);
  p->autorelease();
  v.pushBack(p);
  EXPECT_EQ(p->getReferenceCount(), 2u);
  clearPool();
  EXPECT_EQ(p->getReferenceCount(), 1u);
  EXPECT_TRUE(log.empty());
  auto it = v.erase(v.begin());
  EXPECT_EQ(log, Log{1});
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(it, v.end());
}

TEST(Vector, EraseReturnsThePositionOfTheFollowingElement) {
  Log log;
  Vector<Probe*> v;
  for (int tag : {1, 2, 3, 4}) {
    auto* p = new Probe(&log, tag);
    v.pushBack(p);
    p->release();
  }
  // Removing tag 2 leaves 1,3,4, so the returned iterator points to 3. The index form then removes
  // position 1, which now holds 3, and returns the position of 4.
  auto it = v.erase(v.begin() + 1);  // by iterator
  EXPECT_EQ((*it)->tag(), 3);
  it = v.erase(std::size_t{1});  // by index
  EXPECT_EQ((*it)->tag(), 4);
  EXPECT_EQ(log, (Log{2, 3}));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v.at(0)->tag(), 1);
  EXPECT_EQ(v.at(1)->tag(), 4);
}

// After clear the same vector takes new elements, and its destructor releases them in insertion
// order, 4 then 5.
TEST(Vector, ClearAndDestructionReleaseFromFirstToLast) {
  Log log;
  {
    Vector<Probe*> v;
    for (int tag : {1, 2, 3}) {
      auto* p = new Probe(&log, tag);
      v.pushBack(p);
      p->release();
    }
    v.clear();
    EXPECT_EQ(log, (Log{1, 2, 3}));
    EXPECT_TRUE(v.empty());
    for (int tag : {4, 5}) {
      auto* p = new Probe(&log, tag);
      v.pushBack(p);
      p->release();
    }
  }
  EXPECT_EQ(log, (Log{1, 2, 3, 4, 5}));
}

// A destructor run by a removal must find its object already gone from the vector, not a dangling slot.
TEST(Vector, RemovalsDetachBeforeReleasing) {
  Log log;
  Vector<Probe*> v;
  std::vector<std::pair<std::size_t, bool>> seen;  // size and whether the dying object was still there
  // Runs inside each dying Probe's destructor and records the vector's size and whether the dying
  // object is still in it.
  auto look = [&](Probe* self) { seen.emplace_back(v.size(), v.contains(self)); };
  for (int tag : {1, 2, 3}) {
    auto* p = new Probe(&log, tag, look);
    v.pushBack(p);
    p->release();
  }
  // Removing the first of three leaves two: the destructor of tag 1 sees size 2. eraseObject(back)
  // then kills tag 3, and clear kills tag 2, giving the log 1,3,2.
  v.erase(std::size_t{0});
  EXPECT_EQ(seen.back(), std::make_pair(std::size_t{2}, false));
  v.eraseObject(v.back());
  EXPECT_EQ(seen.back(), std::make_pair(std::size_t{1}, false));
  v.clear();
  EXPECT_EQ(seen.back(), std::make_pair(std::size_t{0}, false));
  EXPECT_EQ(log, (Log{1, 3, 2}));
}

TEST(Vector, ObjectAddedByADestructorDuringClearStaysInTheVector) {
  Log log;
  Vector<Probe*> v;
  auto* later = new Probe(&log, 2);
  // first's destructor pushes later into the vector while clear is running; clear has to keep that
  // new element instead of wiping it.
  auto* first = new Probe(&log, 1, [&](Probe*) { v.pushBack(later); });
  v.pushBack(first);
  first->release();
  v.clear();
  EXPECT_EQ(log, Log{1});
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v.at(0), later);
  // Two references: the test's original one plus the one pushBack took inside the destructor. The
  // release below leaves the vector as the only owner.
  EXPECT_EQ(later->getReferenceCount(), 2u);
  later->release();
}

TEST(Vector, CopiesHoldTheirOwnReferences) {
  Log log;
  auto* p = new Probe(&log, 1);
  {
    // The initializer list retains p, so after the release the count is 1, held by a alone.
    Vector<Probe*> a{p};
    p->release();  // a is now the only owner
    Vector<Probe*> b(a);
    EXPECT_EQ(p->getReferenceCount(), 2u);
    a = b;  // both hold p: assignment must not drop it on the way
    EXPECT_EQ(p->getReferenceCount(), 2u);
    Vector<Probe*>& self = a;
    a = self;
    EXPECT_EQ(p->getReferenceCount(), 2u);
    // Moving hands a's reference to c without retaining, so the count stays 2 and a is left empty.
    Vector<Probe*> c(std::move(a));
    EXPECT_EQ(p->getReferenceCount(), 2u);
    EXPECT_TRUE(a.empty());
    // Assigning an empty vector releases b's reference, leaving c as the last owner until the
    // scope ends.
    b = Vector<Probe*>();
    EXPECT_EQ(p->getReferenceCount(), 1u);
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(log, Log{1});
}

// ---- Map ----

TEST(Map, InsertRetainsAndReplacingReleasesTheOldValueOnce) {
  // Counts for a: new 1, retain 2, insert 3; replacing it under "k" drops it to 2. b: new 1,
  // insert 2. The two releases of a bring it to 0, while b's last release leaves it owned by the
  // map, which outlives the final check.
  Log log;
  Map<std::string, Probe*> m;
  auto* a = new Probe(&log, 1);
  auto* b = new Probe(&log, 2);
  a->retain();  // keep a to watch its count
  m.insert("k", a);
  EXPECT_EQ(a->getReferenceCount(), 3u);
  EXPECT_EQ(m.at("k"), a);
  EXPECT_EQ(a->getReferenceCount(), 3u);  // look-up does not retain
  EXPECT_EQ(m.at("missing"), nullptr);
  m.insert("k", b);
  EXPECT_EQ(a->getReferenceCount(), 2u);
  EXPECT_EQ(b->getReferenceCount(), 2u);
  EXPECT_EQ(m.at("k"), b);
  EXPECT_EQ(m.size(), 1u);
  a->release();
  a->release();
  b->release();
  EXPECT_EQ(log, Log{1});
}

// The map may be the only owner of the object being stored again under its own key.
TEST(Map, ReinsertingTheStoredObjectUnderItsKeyKeepsItAlive) {
  // After the release the map holds the only reference. Storing the same pointer again keeps it
  // alive only if the new value is retained before the old one is released.
  Log log;
  Map<std::string, Probe*> m;
  auto* p = new Probe(&log, 1);
  m.insert("k", p);
  p->release();
  m.insert("k", p);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(p->getReferenceCount(), 1u);
  EXPECT_EQ(m.at("k"), p);
}

TEST(Map, EraseDetachesBeforeReleasingAndReportsWhetherItRemoved) {
  Log log;
  Map<std::string, Probe*> m;
  std::vector<std::pair<std::size_t, bool>> seen;  // size and whether the key still resolved
  // p's destructor records the map size and whether "k" still resolves, to show that erase removes
  // the entry before releasing the value.
  auto* p = new Probe(&log, 1, [&](Probe*) { seen.emplace_back(m.size(), m.at("k") != nullptr); });
  m.insert("k", p);
  p->release();
  auto* q = new Probe(&log, 2);
  m.insert("other", q);
  q->release();
  // erase reports whether a key was removed: false for a key never inserted and, later, for one
  // already erased. seen holds {1, false}, the size with only "other" left.
  EXPECT_FALSE(m.erase("missing"));
  EXPECT_TRUE(m.erase("k"));
  EXPECT_EQ(log, Log{1});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::make_pair(std::size_t{1}, false));
  EXPECT_FALSE(m.erase("k"));
}

TEST(Map, ClearAndDestructionReleaseEveryValue) {
  Log log;
  auto* shared = new Probe(&log, 9);
  {
    // Keys are raw pointers here: each Probe is its own key, and shared is stored under the
    // address of the log.
    Map<const void*, Probe*> m;
    for (int tag : {1, 2, 3}) {
      auto* p = new Probe(&log, tag);
      m.insert(p, p);
      p->release();
    }
    // shared: new 1, insert 2, clear 1, insert 2, map destruction 1. So clear kills only the three
    // tagged Probes, and shared's death (the fourth log entry) waits for the test's own release.
    m.insert(&log, shared);
    m.clear();
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(shared->getReferenceCount(), 1u);
    m.insert(&log, shared);
  }
  EXPECT_EQ(shared->getReferenceCount(), 1u);
  shared->release();
  EXPECT_EQ(log.size(), 4u);
}

// ---- RefArray ----

struct RefArrayDeleter {
  // destroy takes a pointer to the pointer, so the deleter passes the address of its local copy.
  void operator()(RefArray* a) const { RefArray::destroy(&a); }
};
using RefArrayPtr = std::unique_ptr<RefArray, RefArrayDeleter>;

TEST(RefArray, CapacityDefaultsToSevenAndDoublesToFit) {
  Log log;
  // create(0) gives the default capacity of 7; create(3) below keeps the requested 3.
  RefArrayPtr a(RefArray::create(0));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->getCapacity(), 7);
  EXPECT_EQ(a->getCount(), 0);
  std::vector<Probe*> probes;
  for (int i = 0; i < 7; ++i) {
    probes.push_back(new Probe(&log, i));
    ASSERT_TRUE(a->append(probes.back()));
    probes.back()->release();
  }
  // With count 7 and capacity 7, one extra slot doubles to 14. Room for 20 more needs 27, so 14
  // doubles to 28. Asking for 0 changes nothing.
  EXPECT_TRUE(a->ensureExtraCapacity(1));
  EXPECT_EQ(a->getCapacity(), 14);
  EXPECT_TRUE(a->ensureExtraCapacity(20));
  EXPECT_EQ(a->getCapacity(), 28);
  EXPECT_TRUE(a->ensureExtraCapacity(0));
  EXPECT_EQ(a->getCapacity(), 28);
  EXPECT_EQ(a->getCount(), 7);
  EXPECT_EQ(RefArrayPtr(RefArray::create(3))->getCapacity(), 3);
}

// Appending to a full array must grow it, never write past the last slot.
TEST(RefArray, AppendGrowsAFullArray) {
  Log log;
  // Starting from capacity 1, five appends grow it 1 to 2 to 4 to 8, each growth happening when an
  // append meets a full array. Every append retains, hence a count of 2 before the test releases
  // its own reference.
  RefArrayPtr a(RefArray::create(1));
  std::vector<Probe*> probes;
  for (int i = 0; i < 5; ++i) {
    probes.push_back(new Probe(&log, i));
    ASSERT_TRUE(a->append(probes.back()));
    EXPECT_EQ(probes.back()->getReferenceCount(), 2u);
    probes.back()->release();
  }
  EXPECT_EQ(a->getCount(), 5);
  EXPECT_EQ(a->getCapacity(), 8);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(a->getObjectAt(i), probes[i]);
    EXPECT_EQ(a->indexOf(probes[i]), i);
  }
  // indexOf answers -1 for a pointer not in the array; stranger lives on the stack and is never
  // appended.
  EXPECT_EQ(a->indexOf(nullptr), -1);
  Probe stranger(nullptr);
  EXPECT_FALSE(a->contains(&stranger));
}

TEST(RefArray, RemoveAtShiftsTheRestAndReleasesOnlyWhenAsked) {
  Log log;
  RefArrayPtr a(RefArray::create(0));
  std::vector<Probe*> p;
  for (int i = 0; i < 4; ++i) {
    p.push_back(new Probe(&log, i));
    a->append(p.back());
    p.back()->release();
  }
  // Counts for p[3]: new 1, append 2, release 1, retain 2. removeAt with false takes it out
  // without releasing, so the count stays 2 and the two releases below destroy it, logging 3.
  p[3]->retain();
  a->removeAt(3, false);  // the last index: nothing moves, the count is kept
  EXPECT_EQ(p[3]->getReferenceCount(), 2u);
  EXPECT_EQ(a->getCount(), 3);
  p[3]->release();
  p[3]->release();
  // Releasing removal of index 0 destroys tag 0 and shifts p[1] and p[2] down to indices 0 and 1.
  a->removeAt(0, true);
  EXPECT_EQ(a->getCount(), 2);
  EXPECT_EQ(a->getObjectAt(0), p[1]);
  EXPECT_EQ(a->getObjectAt(1), p[2]);
  // Index 2 equals the count and -1 is negative; both calls leave the array unchanged.
  a->removeAt(2, true);  // out of range: nothing
  a->removeAt(-1, true);
  EXPECT_EQ(a->getCount(), 2);
  EXPECT_EQ(log, (Log{3, 0}));
}

// Destructors run by removals see the array without the dying object; removeAll goes from the back.
TEST(RefArray, RemovalsDetachBeforeReleasing) {
  Log log;
  RefArray* a = RefArray::create(0);
  std::vector<std::pair<std::int64_t, bool>> seen;
  // Runs inside each dying Probe's destructor and records the array's count and whether the object
  // is still listed.
  auto look = [&](Probe* self) { seen.emplace_back(a->getCount(), a->contains(self)); };
  for (int i = 0; i < 4; ++i) {
    auto* p = new Probe(&log, i, look);
    a->append(p);
    p->release();
  }
  // Removing index 1 of four destroys tag 1 while the count is already 3. destroy then empties
  // from the back: tags 3, 2, 0 die as the count falls to 2, 1, 0.
  a->removeAt(1, true);
  EXPECT_EQ(seen.back(), std::make_pair(std::int64_t{3}, false));
  RefArray* alias = a;
  // destroy nulls the pointer it is given, so the second call finds nullptr and does nothing, as
  // does a null argument.
  RefArray::destroy(&alias);
  EXPECT_EQ(alias, nullptr);
  EXPECT_EQ(log, (Log{1, 3, 2, 0}));
  EXPECT_EQ(seen,
            (std::vector<std::pair<std::int64_t, bool>>{{3, false}, {2, false}, {1, false}, {0, false}}));
  RefArray::destroy(&alias);  // already gone: nothing
  RefArray::destroy(nullptr);
}

}  // namespace
}  // namespace mirelo
