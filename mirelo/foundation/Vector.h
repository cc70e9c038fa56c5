#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

#include "mirelo/foundation/Ref.h"

namespace mirelo {

// An ordered sequence of reference-counted objects. The vector holds one reference on every element:
// objects put in are retained, objects taken out are released, and clearing or destroying the vector
// releases what is still in it. Reading (size, indexing, iteration) never retains.
//
// Every removal first takes the element out of the vector and only then releases it, so a destructor that
// runs from that release and looks at (or changes) this vector sees a consistent sequence.
template <class T>
class Vector {
  static_assert(std::is_pointer_v<T> && std::is_convertible_v<T, const Ref*>,
                "Vector holds pointers to Ref subclasses");

 public:
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;
  using reverse_iterator = typename std::vector<T>::reverse_iterator;
  using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

  Vector() = default;
  explicit Vector(std::size_t capacity) { data_.reserve(capacity); }
  Vector(std::initializer_list<T> objects) {
    data_.reserve(objects.size());
    for (T object : objects) pushBack(object);
  }
  Vector(const Vector& other) : data_(other.data_) { retainAll(); }
  Vector(Vector&& other) noexcept : data_(std::move(other.data_)) { other.data_.clear(); }
  ~Vector() { clear(); }

  Vector& operator=(const Vector& other) {
    if (this != &other) {
      // Retain the incoming elements before releasing ours: the two may share objects.
      std::vector<T> incoming(other.data_);
      for (T object : incoming) object->retain();
      std::vector<T> outgoing;
      outgoing.swap(data_);
      data_.swap(incoming);
      for (T object : outgoing) object->release();
    }
    return *this;
  }
  Vector& operator=(Vector&& other) noexcept {
    if (this != &other) {
      std::vector<T> outgoing;
      outgoing.swap(data_);
      data_.swap(other.data_);
      for (T object : outgoing) object->release();
    }
    return *this;
  }

  // Reading.
  std::size_t size() const { return data_.size(); }
  bool empty() const { return data_.empty(); }
  std::size_t capacity() const { return data_.capacity(); }
  void reserve(std::size_t n) { data_.reserve(n); }
  T at(std::size_t index) const { return data_[index]; }
  T front() const { return data_.front(); }
  T back() const { return data_.back(); }
  // Index of the first occurrence of object, or -1.
  std::ptrdiff_t getIndex(const Ref* object) const {
    auto it = std::find(data_.begin(), data_.end(), object);
    return it == data_.end() ? -1 : it - data_.begin();
  }
  bool contains(const Ref* object) const { return getIndex(object) >= 0; }
  const_iterator find(const Ref* object) const { return std::find(data_.begin(), data_.end(), object); }
  iterator find(const Ref* object) { return std::find(data_.begin(), data_.end(), object); }

  iterator begin() { return data_.begin(); }
  iterator end() { return data_.end(); }
  const_iterator begin() const { return data_.begin(); }
  const_iterator end() const { return data_.end(); }
  const_iterator cbegin() const { return data_.cbegin(); }
  const_iterator cend() const { return data_.cend(); }
  reverse_iterator rbegin() { return data_.rbegin(); }
  reverse_iterator rend() { return data_.rend(); }
  const_reverse_iterator rbegin() const { return data_.rbegin(); }
  const_reverse_iterator rend() const { return data_.rend(); }

  // Adding. The object must not be null.
  void pushBack(T object) {
    data_.push_back(object);
    object->retain();
  }
  void pushBack(const Vector& other) {
    // Copy first: other may be this vector.
    std::vector<T> incoming(other.data_);
    data_.insert(data_.end(), incoming.begin(), incoming.end());
    for (T object : incoming) object->retain();
  }
  // Inserts before the given index (size() appends).
  void insert(std::size_t index, T object) {
    data_.insert(data_.begin() + static_cast<std::ptrdiff_t>(std::min(index, data_.size())), object);
    object->retain();
  }
  // Puts object at index in place of the element there.
  void replace(std::size_t index, T object) {
    object->retain();
    T old = data_[index];
    data_[index] = object;
    old->release();
  }

  // Removing. Each returns the position that now holds the element that followed the removed one.
  iterator erase(const_iterator position) {
    const auto index = static_cast<std::size_t>(position - data_.cbegin());
    T object = *position;
    data_.erase(position);
    object->release();
    // The release may have run code that changed this vector: re-derive the position.
    return data_.begin() + static_cast<std::ptrdiff_t>(std::min(index, data_.size()));
  }
  iterator erase(std::size_t index) { return erase(data_.cbegin() + static_cast<std::ptrdiff_t>(index)); }
  // Removes the first occurrence of object (or every occurrence); returns whether any was removed.
  bool eraseObject(const Ref* object, bool allOccurrences = false) {
    bool removed = false;
    for (std::size_t i = 0; i < data_.size();) {
      if (data_[i] == object) {
        erase(i);
        removed = true;
        if (!allOccurrences) break;
      } else {
        ++i;
      }
    }
    return removed;
  }
  void popBack() {
    T object = data_.back();
    data_.pop_back();
    object->release();
  }
  // Releases every element from the first to the last; the storage is kept for reuse.
  void clear() {
    std::vector<T> releasing;
    releasing.swap(data_);
    for (T object : releasing) object->release();
    if (data_.empty()) {
      // Nothing was added while releasing: take the storage back.
      releasing.clear();
      data_.swap(releasing);
    }
  }

  void swap(std::size_t index1, std::size_t index2) { std::swap(data_[index1], data_[index2]); }
  void reverse() { std::reverse(data_.begin(), data_.end()); }

 private:
  void retainAll() {
    for (T object : data_) object->retain();
  }

  std::vector<T> data_;
};

}  // namespace mirelo
