/*
 * Keeps a map from class name to factory: registerClass adds each name once, and create looks a
 * name up and calls its factory for a new delegate.
 */
#include "ioskit/ApplicationDelegate.h"

#include <map>

#include "ioskit/Log.h"

namespace ioskit {
namespace {

// A function-local static is built on first use, so registrations from static objects in other
// files work whatever their initialisation order.
std::map<std::string, ApplicationDelegate::Factory>& registry() {
  static std::map<std::string, ApplicationDelegate::Factory> classes;
  return classes;
}

}  // namespace

bool ApplicationDelegate::registerClass(const std::string& name, Factory factory) {
  if (name.empty() || !factory) {
    log("ApplicationDelegate: refusing to register an empty name or a null factory");
    return false;
  }
  // emplace leaves an existing entry as it is and reports a duplicate through a false second
  // member.
  if (!registry().emplace(name, factory).second) {
    log("ApplicationDelegate: class '%s' is registered already", name.c_str());
    return false;
  }
  return true;
}

std::unique_ptr<ApplicationDelegate> ApplicationDelegate::create(const std::string& name) {
  auto it = registry().find(name);
  if (it == registry().end()) {
    log("ApplicationDelegate: no delegate class named '%s'", name.c_str());
    return nullptr;
  }
  return it->second();
}

}  // namespace ioskit
