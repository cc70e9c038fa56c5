#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "mirelo/foundation/Ref.h"

namespace mirelo::ui {

// The process-wide registry of widget kinds by class name. Each kind registers itself from a static record
// constructed at start-up (MIRELO_UI_REGISTER_WIDGET_TYPE), so the registry knows "Button", "ImageView" and
// "Layout" before the program's entry point runs. It is kept for the life of the process.
class ObjectFactory {
 public:
  // Makes a new, autoreleased object of one kind.
  using CreateFunction = Ref* (*)();

  struct TypeEntry {
    TypeEntry() = default;
    // Stores the name and the function and registers a copy of this entry.
    TypeEntry(const std::string& name, CreateFunction function);

    std::string className;
    CreateFunction create = nullptr;
    // A further way of making the object; empty in every entry of the engine.
    std::function<Ref*()> createCallable;
  };

  // Made empty on the first call; null only when that allocation fails (the next call tries again).
  static ObjectFactory* getInstance();

  // Files a copy of the entry under its name. A name already present keeps its first entry.
  void registerType(const TypeEntry& entry);
  // A new autoreleased object of the named kind, or null for a name nobody registered.
  Ref* createObject(const std::string& className) const;
  std::vector<std::string> registeredNames() const;

  virtual ~ObjectFactory() = default;

 private:
  ObjectFactory();

  std::unordered_map<std::string, TypeEntry> types_;
};

}  // namespace mirelo::ui

// Registers a widget kind under its class name, from a static record of the kind's own source file. The
// record has an unmangled name, mirelo_ui_widget_type_<Kind>, which the build asks every program to keep:
// nothing else refers to it, and a static archive would otherwise leave it (and the kind) out.
#define MIRELO_UI_REGISTER_WIDGET_TYPE(Kind)                                                                \
  extern "C" {                                                                                              \
  extern const ::mirelo::ui::ObjectFactory::TypeEntry mirelo_ui_widget_type_##Kind;                         \
  const ::mirelo::ui::ObjectFactory::TypeEntry mirelo_ui_widget_type_##Kind(#Kind, []() -> ::mirelo::Ref* { \
    return Kind::create();                                                                                  \
  });                                                                                                       \
  }
