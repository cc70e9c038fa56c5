/*
 * Keeps settings in memory and writes them to a property-list file. A standard instance is built
 * lazily: first the preferred languages are registered, then the bundle's Settings.plist, and
 * observers are added that synchronise on backgrounding and termination. Lookups check stored
 * values before registered ones. Only stored values are written, and only when a set or remove has
 * marked them dirty.
 */
#include "ioskit/foundation/UserDefaults.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "ioskit/Application.h"
#include "ioskit/Log.h"
#include "ioskit/foundation/Bundle.h"
#include "ioskit/foundation/FileManager.h"
#include "ioskit/foundation/Locale.h"
#include "ioskit/foundation/NotificationCenter.h"
#include "ioskit/foundation/PropertyListSerialization.h"
#include "ioskit/foundation/StandardDirectories.h"

namespace ioskit {

namespace {

// A function-local holder lets resetStandardUserDefaults clear the instance and lets the observers
// find the current one.
std::unique_ptr<UserDefaults>& standardInstance() {
  static std::unique_ptr<UserDefaults> instance;
  return instance;
}

}  // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
  auto& instance = standardInstance();
  if (!instance) {
    instance = std::make_unique<UserDefaults>(StandardDirectories::preferencesDirectory() + "/" + kFileName);
    PlistValue::Array languages;
    for (auto& id : Locale::preferredLanguages()) languages.push_back(PlistValue::string(id));
    PlistValue defaults;
    defaults.set("AppleLanguages", PlistValue::array(std::move(languages)));
    // registerDefaults overwrites key by key, so an AppleLanguages entry in the bundled
    // Settings.plist replaces the computed list.
    instance->registerDefaults(defaults);
    const std::string bundled = Bundle::mainBundle().pathForResource(kBundledDefaultsFileName, "");
    // When the bundle answers an empty path, no bundled defaults are read.
    if (!bundled.empty()) {
      std::optional<PlistValue> shipped = PropertyListSerialization::readFile(bundled);
      if (shipped && shipped->isDictionary()) {
        instance->registerDefaults(*shipped);
      } else {
        log("%s of the bundle is not a dictionary; its defaults are left out", kBundledDefaultsFileName);
      }
    }
    // What was set is written when the application may be stopped without further notice.
    for (const char* name :
         {Application::kDidEnterBackgroundNotification, Application::kWillTerminateNotification}) {
      // The callback looks the instance up when the notification arrives instead of capturing it,
      // and does nothing once none exists.
      NotificationCenter::defaultCenter().addObserver(instance.get(), name, nullptr, [](const Notification&) {
        if (auto& standard = standardInstance()) standard->synchronize();
      });
    }
  }
  return *instance;
}

void UserDefaults::resetStandardUserDefaults() {
  auto& instance = standardInstance();
  // The observers were registered under this pointer, so they are removed before the instance is
  // destroyed.
  if (instance) NotificationCenter::defaultCenter().removeObserver(instance.get());
  instance.reset();
}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) {
  // With no file, values_ stays empty and dirty_ stays false, so synchronize writes nothing until
  // something is set.
  if (!FileManager::fileExistsAtPath(path_)) return;
  std::optional<PlistValue> stored = PropertyListSerialization::readFile(path_);
  if (stored && stored->isDictionary()) {
    values_ = std::move(*stored);
    return;
  }
  // The next synchronize would replace the file; what it holds is kept aside instead, beside any copy kept
  // earlier, for the player or a developer to look at.
  const std::string aside = FileManager::moveAsideAsCorrupt(path_);
  if (!aside.empty()) {
    log("user defaults %s are unreadable; moved aside to %s, starting from empty settings", path_.c_str(),
        aside.c_str());
  } else {
    log("user defaults %s are unreadable (and cannot be moved aside: %s); starting from empty settings",
        path_.c_str(), std::strerror(errno));
  }
}

// A stored value hides the registered one for the same key. Removing the stored value lets the
// default show again.
std::optional<PlistValue> UserDefaults::objectForKey(const std::string& key) const {
  if (const PlistValue* v = values_.find(key)) return *v;
  if (const PlistValue* v = registered_.find(key)) return *v;
  return std::nullopt;
}

std::string UserDefaults::stringForKey(const std::string& key) const {
  std::optional<PlistValue> value = objectForKey(key);
  // An integer stored under the key yields "", the same as an absent key.
  return value && value->kind() == PlistValue::Kind::String ? value->asString() : std::string();
}

void UserDefaults::setObject(const std::string& key, PlistValue value) {
  values_.set(key, std::move(value));
  dirty_ = true;
}

void UserDefaults::removeObjectForKey(const std::string& key) {
  // Removing a key that was never stored leaves dirty_ as it was, so no write follows.
  if (values_.remove(key)) dirty_ = true;
}

void UserDefaults::registerDefaults(const PlistValue& defaults) {
  for (const auto& [key, value] : defaults.asDictionary()) registered_.set(key, value);
}

bool UserDefaults::synchronize() {
  // With nothing changed, the result is true without touching the disk, even when no file exists
  // yet.
  if (!dirty_) return true;
  size_t slash = path_.find_last_of('/');
  // The check slash > 0 skips a path directly under "/" or one with no slash. Any failure to
  // create the folder shows up as a failed write below.
  if (slash != std::string::npos && slash > 0) FileManager::createDirectoryAtPath(path_.substr(0, slash));
  if (!PropertyListSerialization::writeFile(values_, path_, PlistFormat::Xml, true)) return false;
  // Cleared only after a successful write, so after a failure the next synchronize tries again.
  dirty_ = false;
  return true;
}

}  // namespace ioskit
