#pragma once

#include <string>
#include <vector>

namespace mirelo {

class Ref;

// Holds pending releases: each entry is one release owed at the next clear. The pool takes no reference.
class AutoreleasePool {
 public:
  explicit AutoreleasePool(const std::string& name);
  ~AutoreleasePool();
  AutoreleasePool(const AutoreleasePool&) = delete;
  AutoreleasePool& operator=(const AutoreleasePool&) = delete;

  void addObject(Ref* object);
  // Releases every pending object once, in the order they were added. Objects autoreleased while this
  // runs (by destructors) wait for the next clear.
  void clear();

  bool contains(const Ref* object) const;
  std::size_t size() const { return objects_.size(); }
  const std::string& getName() const { return name_; }

 private:
  std::vector<Ref*> objects_;
  std::string name_;
};

// The stack of pools; the engine uses exactly one, named "mirelo autorelease pool".
class AutoreleasePoolStack {
 public:
  static AutoreleasePoolStack* getInstance();
  static void destroyInstance();

  AutoreleasePool* getCurrentPool() const { return pools_.back(); }
  bool isObjectInPools(const Ref* object) const;

 private:
  friend class AutoreleasePool;
  AutoreleasePoolStack();
  ~AutoreleasePoolStack();
  void push(AutoreleasePool* pool) { pools_.push_back(pool); }
  void pop() { pools_.pop_back(); }

  std::vector<AutoreleasePool*> pools_;
};

}  // namespace mirelo
