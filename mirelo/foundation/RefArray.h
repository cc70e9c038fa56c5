#pragma once

#include <cstdint>

namespace mirelo {

class Ref;

// A minimal growable array of retained objects, owned through a plain pointer by the scheduler (a target's
// timers) and the action manager (a target's actions). It is not reference counted itself: create makes
// one on the heap and destroy frees it.
//
// Removals take the object out of its slot before releasing it, so a destructor that runs from the release
// and walks or changes this array sees only live slots.
class RefArray {
 public:
  // A new empty array with room for capacity objects (7 when 0 is asked for), or null when the slots cannot
  // be allocated.
  static RefArray* create(std::int64_t capacity);
  // Releases everything the array holds, frees it and clears the owner's pointer; nothing when it is null.
  static void destroy(RefArray** owner);

  // Retains object and stores it after the last one, growing the slots when they are full. Returns false,
  // storing and retaining nothing, when the slots cannot grow.
  bool append(Ref* object);
  // Doubles the capacity until count + extra objects fit; false when the slots cannot grow.
  bool ensureExtraCapacity(std::int64_t extra);
  // Doubles the capacity once; false when the slots cannot grow.
  bool doubleCapacity();

  // Index of the first slot holding object, or -1.
  std::int64_t indexOf(const Ref* object) const;
  bool contains(const Ref* object) const { return indexOf(object) >= 0; }

  // Takes the object at index out (the later ones move down by one) and, when releaseObject is true,
  // releases it. An index outside 0..count-1 does nothing.
  void removeAt(std::int64_t index, bool releaseObject);
  // Releases the objects from the last to the first; ends with count 0.
  void removeAll();

  std::int64_t getCount() const { return count_; }
  std::int64_t getCapacity() const { return capacity_; }
  // The object at index; index must lie in 0..count-1.
  Ref* getObjectAt(std::int64_t index) const { return items_[index]; }

 private:
  RefArray() = default;
  ~RefArray() = default;
  RefArray(const RefArray&) = delete;
  RefArray& operator=(const RefArray&) = delete;
  bool growTo(std::int64_t capacity);

  std::int64_t count_ = 0;
  std::int64_t capacity_ = 0;
  Ref** items_ = nullptr;
};

}  // namespace mirelo
