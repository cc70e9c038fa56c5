/*
 * Keeps deferred releases in a stack of pools. Each new pool pushes itself onto the single stack,
 * and a pool's destructor releases what it holds and pops the top. getInstance creates the stack
 * together with its first pool; destroyInstance deletes the pools from the top down.
 */
#include "mirelo/foundation/AutoreleasePool.h"

#include <algorithm>
#include <utility>

#include "mirelo/foundation/Ref.h"

namespace mirelo {

namespace {
AutoreleasePoolStack* gPoolStack = nullptr;
}

AutoreleasePool::AutoreleasePool(const std::string& name) : name_(name) {
  objects_.reserve(150);
  AutoreleasePoolStack::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool() {
  clear();
  // pop removes the top pool whichever pool is being destroyed, so pools must be destroyed in
  // reverse order of creation.
  gPoolStack->pop();
}

void AutoreleasePool::addObject(Ref* object) {
  objects_.push_back(object);
}

void AutoreleasePool::clear() {
  std::vector<Ref*> releasing;
  // The vector is swapped out first so that releases which autorelease further objects append to a
  // fresh vector, not to the one being walked.
  releasing.swap(objects_);
  for (Ref* object : releasing) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
  return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

AutoreleasePoolStack* AutoreleasePoolStack::getInstance() {
  if (!gPoolStack) {
    // Store the pointer before the first pool pushes itself, so that push does not recurse.
    gPoolStack = new AutoreleasePoolStack();
    new AutoreleasePool("mirelo autorelease pool");
  }
  return gPoolStack;
}

void AutoreleasePoolStack::destroyInstance() {
  delete gPoolStack;
  gPoolStack = nullptr;
}

AutoreleasePoolStack::AutoreleasePoolStack() {
  pools_.reserve(10);
}

AutoreleasePoolStack::~AutoreleasePoolStack() {
  // Each pool's destructor clears it and pops it off the top.
  while (!pools_.empty()) delete pools_.back();
}

bool AutoreleasePoolStack::isObjectInPools(const Ref* object) const {
  return std::any_of(pools_.begin(), pools_.end(),
                     [object](const AutoreleasePool* p) { return p->contains(object); });
}

}  // namespace mirelo
