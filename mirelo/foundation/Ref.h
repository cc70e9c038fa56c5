#pragma once

#include <cstdint>

namespace mirelo {

// Base of every reference-counted engine object. The count starts at 1; the last release deletes the object.
// Counts are plain integers: an object is retained and released by one thread at a time. An object may be
// made on another thread (its id is drawn atomically), but it is autoreleased, and its last release runs,
// on the main thread only: the pool and the script hooks of the destructor belong to the main thread.
class Ref {
 public:
  virtual ~Ref();

  void retain();
  void release();
  // Defers one release to the next clear of the current autorelease pool; returns this object.
  Ref* autorelease();

  unsigned int getReferenceCount() const { return referenceCount_; }
  unsigned int getObjectId() const { return objectId_; }

  // Script binding slots; nothing in the engine itself sets them.
  int scriptHandlerId_ = 0;
  void* scriptObject_ = nullptr;

 protected:
  Ref();
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

 private:
  unsigned int referenceCount_ = 1;
  unsigned int objectId_ = 0;
};

// Calls release on p when it is not null.
inline void safeRelease(Ref* p) {
  if (p) p->release();
}
inline void safeRetain(Ref* p) {
  if (p) p->retain();
}

}  // namespace mirelo
