/*
 * Keeps a growable array of retained object pointers in a calloc'd slot buffer that realloc grows
 * by doubling. The constructor and destructor are private, so create and destroy are the only way
 * to make and free one. Each insertion retains its object and each removal clears the slot before
 * releasing. Slots past count stay null: growth zero-fills the new tail, and removals null the
 * slot they vacate.
 */
#include "mirelo/foundation/RefArray.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "mirelo/foundation/Ref.h"

namespace mirelo {

namespace {
constexpr std::int64_t kDefaultCapacity = 7;
// Beyond this, doubling the slot count or its byte size would overflow.
constexpr std::int64_t kMaxCapacity =
    static_cast<std::int64_t>(std::numeric_limits<std::size_t>::max() / sizeof(Ref*) / 2);
}  // namespace

RefArray* RefArray::create(std::int64_t capacity) {
  // A zero or negative request falls back to the default, so create(0) and create(-3) both give 7
  // slots.
  if (capacity <= 0) capacity = kDefaultCapacity;
  if (capacity > kMaxCapacity) return nullptr;
  auto* array = new (std::nothrow) RefArray();
  if (!array) return nullptr;
  array->items_ = static_cast<Ref**>(std::calloc(static_cast<std::size_t>(capacity), sizeof(Ref*)));
  if (!array->items_) {
    delete array;
    return nullptr;
  }
  array->capacity_ = capacity;
  return array;
}

void RefArray::destroy(RefArray** owner) {
  if (!owner || !*owner) return;
  RefArray* array = *owner;
  array->removeAll();
  std::free(array->items_);
  delete array;
  *owner = nullptr;
}

bool RefArray::growTo(std::int64_t capacity) {
  auto* items = static_cast<Ref**>(std::realloc(items_, static_cast<std::size_t>(capacity) * sizeof(Ref*)));
  if (!items) return false;
  // Only the new tail is zeroed: growing from 7 to 14 clears slots 7 to 13.
  std::memset(items + capacity_, 0, static_cast<std::size_t>(capacity - capacity_) * sizeof(Ref*));
  items_ = items;
  capacity_ = capacity;
  return true;
}

bool RefArray::doubleCapacity() {
  if (capacity_ > kMaxCapacity / 2) return false;
  return growTo(capacity_ * 2);
}

bool RefArray::ensureExtraCapacity(std::int64_t extra) {
  // extra is checked against the room left before count_ + extra is formed, so the sum cannot
  // overflow.
  if (extra < 0 || extra > kMaxCapacity - count_) return false;
  std::int64_t capacity = capacity_;
  // Example: capacity 7, count 7 and extra 10 double to 14 and then 28, the first value that holds
  // 17.
  while (capacity < count_ + extra) {
    if (capacity > kMaxCapacity / 2) return false;
    capacity *= 2;
  }
  return capacity == capacity_ || growTo(capacity);
}

bool RefArray::append(Ref* object) {
  if (count_ == capacity_ && !doubleCapacity()) return false;
  object->retain();
  items_[count_++] = object;
  return true;
}

std::int64_t RefArray::indexOf(const Ref* object) const {
  for (std::int64_t i = 0; i < count_; ++i) {
    if (items_[i] == object) return i;
  }
  return -1;
}

void RefArray::removeAt(std::int64_t index, bool releaseObject) {
  if (index < 0 || index >= count_) return;
  Ref* object = items_[index];
  std::memmove(items_ + index, items_ + index + 1,
               static_cast<std::size_t>(count_ - index - 1) * sizeof(Ref*));
  items_[--count_] = nullptr;
  if (releaseObject && object) object->release();
}

void RefArray::removeAll() {
  while (count_ > 0) {
    Ref* object = items_[--count_];
    items_[count_] = nullptr;
    if (object) object->release();
  }
}

}  // namespace mirelo
