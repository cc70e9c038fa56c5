#pragma once

#include <cstddef>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mirelo/foundation/Ref.h"

namespace mirelo {

// A hash map from keys (strings or pointers) to reference-counted objects. The map holds one reference on
// every stored value: inserted values are retained, erased ones released, and clearing or destroying the
// map releases what is still in it. Look-ups never retain.
//
// Every removal or replacement first takes the old value out of the table and only then releases it, so a
// destructor that runs from that release sees a consistent map; insert retains the new value before
// releasing the old one, so re-inserting the object already stored under a key keeps it alive.
template <class K, class V>
class Map {
  static_assert(std::is_pointer_v<V> && std::is_convertible_v<V, const Ref*>,
                "Map holds pointers to Ref subclasses");

 public:
  using Table = std::unordered_map<K, V>;
  using iterator = typename Table::iterator;
  using const_iterator = typename Table::const_iterator;

  Map() { data_.max_load_factor(1.0f); }
  explicit Map(std::size_t capacity) : Map() { data_.reserve(capacity); }
  Map(const Map& other) : data_(other.data_) {
    data_.max_load_factor(1.0f);
    for (auto& entry : data_) entry.second->retain();
  }
  Map(Map&& other) noexcept : data_(std::move(other.data_)) { other.data_.clear(); }
  ~Map() { clear(); }

  Map& operator=(const Map& other) {
    if (this != &other) {
      Table incoming(other.data_);
      for (auto& entry : incoming) entry.second->retain();
      Table outgoing;
      outgoing.swap(data_);
      data_.swap(incoming);
      for (auto& entry : outgoing) entry.second->release();
    }
    return *this;
  }
  Map& operator=(Map&& other) noexcept {
    if (this != &other) {
      Table outgoing;
      outgoing.swap(data_);
      data_.swap(other.data_);
      for (auto& entry : outgoing) entry.second->release();
    }
    return *this;
  }

  std::size_t size() const { return data_.size(); }
  bool empty() const { return data_.empty(); }
  void reserve(std::size_t n) { data_.reserve(n); }

  // The value stored under key, or null.
  V at(const K& key) const {
    auto it = data_.find(key);
    return it == data_.end() ? nullptr : it->second;
  }
  iterator find(const K& key) { return data_.find(key); }
  const_iterator find(const K& key) const { return data_.find(key); }
  bool contains(const K& key) const { return data_.find(key) != data_.end(); }
  std::vector<K> keys() const {
    std::vector<K> result;
    result.reserve(data_.size());
    for (const auto& entry : data_) result.push_back(entry.first);
    return result;
  }

  iterator begin() { return data_.begin(); }
  iterator end() { return data_.end(); }
  const_iterator begin() const { return data_.begin(); }
  const_iterator end() const { return data_.end(); }
  const_iterator cbegin() const { return data_.cbegin(); }
  const_iterator cend() const { return data_.cend(); }

  // Stores object under key, replacing (and releasing) any value already there. The object must not be null.
  void insert(const K& key, V object) {
    object->retain();
    auto [it, inserted] = data_.try_emplace(key, object);
    if (!inserted) {
      V old = it->second;
      it->second = object;
      old->release();
    }
  }

  // Removes the entry under key; returns whether there was one.
  bool erase(const K& key) {
    auto it = data_.find(key);
    if (it == data_.end()) return false;
    V old = it->second;
    data_.erase(it);
    old->release();
    return true;
  }
  // Removes the entries under each of keys.
  void erase(const std::vector<K>& keys) {
    for (const K& key : keys) erase(key);
  }

  // Releases every value in iteration order, then leaves the map empty.
  void clear() {
    Table releasing;
    releasing.swap(data_);
    data_.max_load_factor(1.0f);
    for (auto& entry : releasing) entry.second->release();
  }

 private:
  Table data_;
};

}  // namespace mirelo
