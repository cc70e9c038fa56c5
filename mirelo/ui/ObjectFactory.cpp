/*
 * Keeps one lazily made registry that maps class names to creation entries. Each TypeEntry built
 * with a name and a function registers a copy of itself from its constructor. createObject looks
 * the name up and calls the entry's function pointer, or else its callable. The instance is made
 * on first use, so static entries can register in any order during start-up.
 */
#include "mirelo/ui/ObjectFactory.h"

#include <new>

namespace mirelo::ui {

namespace {

// Constant-initialised, so it is null before any start-up record asks for the registry.
ObjectFactory* sharedFactory = nullptr;

}  // namespace

ObjectFactory::TypeEntry::TypeEntry(const std::string& name, CreateFunction function)
    : className(name), create(function) {
  // When the registry cannot be allocated, the entry is simply not filed and its name stays
  // unknown to createObject.
  if (ObjectFactory* factory = ObjectFactory::getInstance()) factory->registerType(*this);
}

ObjectFactory::ObjectFactory() {
  types_.max_load_factor(1.0f);
}

ObjectFactory* ObjectFactory::getInstance() {
  // Creation on demand is what lets static TypeEntry constructors in other files register before
  // any ordinary initialisation has run.
  if (sharedFactory == nullptr) sharedFactory = new (std::nothrow) ObjectFactory();
  return sharedFactory;
}

void ObjectFactory::registerType(const TypeEntry& entry) {
  types_.emplace(entry.className, entry);
}

Ref* ObjectFactory::createObject(const std::string& className) const {
  auto it = types_.find(className);
  if (it == types_.end()) return nullptr;
  // The plain function pointer wins when both ways of making the object are set.
  if (it->second.create) return it->second.create();
  return it->second.createCallable ? it->second.createCallable() : nullptr;
}

std::vector<std::string> ObjectFactory::registeredNames() const {
  std::vector<std::string> names;
  names.reserve(types_.size());
  // Names come out in the hash map's iteration order, which is not registration order.
  for (const auto& entry : types_) names.push_back(entry.first);
  return names;
}

}  // namespace mirelo::ui
