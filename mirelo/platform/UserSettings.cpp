#include "mirelo/platform/UserSettings.h"

#include <sys/stat.h>
#include <tinyxml2.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "ioskit/Log.h"
#include "ioskit/foundation/FileManager.h"
#include "ioskit/foundation/StandardDirectories.h"
#include "ioskit/foundation/UserDefaults.h"
#include "mirelo/platform/FileUtils.h"

namespace mirelo {

namespace {

UserSettings* sharedUserSettings = nullptr;
std::string legacyFilePath;

// The legacy file that could not be moved aside after a failed migration, so that it is not read again.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
};
FileIdentity abandonedLegacyFile;

bool identify(const std::string& path, FileIdentity& out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  out = {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
  return true;
}

bool isAbandoned(const std::string& path) {
  FileIdentity id;
  return identify(path, id) && id.device == abandonedLegacyFile.device &&
         id.inode == abandonedLegacyFile.inode && id.size == abandonedLegacyFile.size &&
         id.modified.tv_sec == abandonedLegacyFile.modified.tv_sec &&
         id.modified.tv_nsec == abandonedLegacyFile.modified.tv_nsec;
}

// A legacy file that cannot be read or parsed would otherwise be read, and logged, at every access. After
// one failed migration it is renamed aside, kept for a look but never read again.
void abandonLegacyFile() {
  const std::string aside = ioskit::FileManager::moveAsideAsCorrupt(legacyFilePath);
  if (!aside.empty()) {
    ioskit::log("the legacy settings file %s is unusable; moved aside to %s", legacyFilePath.c_str(),
                aside.c_str());
    return;
  }
  ioskit::log("the legacy settings file %s is unusable and cannot be moved aside (%s); it is ignored",
              legacyFilePath.c_str(), std::strerror(errno));
  identify(legacyFilePath, abandonedLegacyFile);
}

using Document = std::unique_ptr<tinyxml2::XMLDocument>;

void ensureLegacyFilePath() {
  if (legacyFilePath.empty()) {
    legacyFilePath = ioskit::StandardDirectories::cachesDirectory() + "/UserDefault.xml";
  }
}

int clampToInt(long long v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// Decimal text as atoi reads it (leading blanks, a sign, digits; anything else is 0), but an
// out-of-range number is clamped instead of being undefined.
int parseInteger(const char* text) {
  if (!text) return 0;
  long long v = std::strtoll(text, nullptr, 10);
  return clampToInt(v);
}

// The integer a stored user default stands for; a kind with no integer reading gives the default.
int integerOf(const ioskit::PlistValue& value, int defaultValue) {
  switch (value.kind()) {
    case ioskit::PlistValue::Kind::Integer:
      return clampToInt(value.asInteger());
    case ioskit::PlistValue::Kind::Boolean:
      return value.asBoolean() ? 1 : 0;
    case ioskit::PlistValue::Kind::Real: {
      double d = value.asReal();
      if (std::isnan(d)) return 0;
      if (d >= 2147483647.0) return std::numeric_limits<int>::max();
      if (d <= -2147483648.0) return std::numeric_limits<int>::min();
      return static_cast<int>(d);
    }
    case ioskit::PlistValue::Kind::String:
      return parseInteger(value.asString().c_str());
    default:
      return defaultValue;
  }
}

// The element for key in the legacy file, or null. doc receives the parsed document whenever the file
// could be opened, so that the caller can remove the element from it.
tinyxml2::XMLElement* findLegacyEntry(const char* key, Document& doc) {
  ensureLegacyFilePath();
  if (!key) return nullptr;
  std::FILE* probe = std::fopen(legacyFilePath.c_str(), "r");
  if (!probe) return nullptr;
  std::fclose(probe);
  if (isAbandoned(legacyFilePath)) return nullptr;
  doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
  FileUtils* files = FileUtils::getInstance();
  std::string text = files ? files->readTextFile(legacyFilePath) : std::string();
  if (text.empty()) {
    ioskit::log("can not read xml file");
    abandonLegacyFile();
    return nullptr;
  }
  tinyxml2::XMLElement* root = nullptr;
  if (doc->Parse(text.c_str(), text.size()) == tinyxml2::XML_SUCCESS) root = doc->RootElement();
  if (!root) {
    ioskit::log("read root node error");
    abandonLegacyFile();
    return nullptr;
  }
  if (!root->FirstChildElement()) {
    // Every key has moved out: the file has nothing left to give.
    std::remove(legacyFilePath.c_str());
    return nullptr;
  }
  for (tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (std::strcmp(e->Name(), key) == 0) return e;
  }
  return nullptr;
}

// Removes the entry, and every later element of the same key, and writes the document back. A copy left
// behind would be migrated at the next access, over whatever the player has chosen since. The write
// replaces the file atomically, so the keys not yet migrated survive a crash during it.
void deleteLegacyEntry(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* entry) {
  if (!doc || !entry) return;
  tinyxml2::XMLNode* root = entry->Parent();
  const std::string key = entry->Name();
  for (tinyxml2::XMLElement* e = entry; e;) {
    tinyxml2::XMLElement* next = e->NextSiblingElement(key.c_str());
    root->DeleteChild(e);
    e = next;
  }
  tinyxml2::XMLPrinter printer(nullptr, false);
  doc->Print(&printer);
  ioskit::FileManager::writeAtomically(legacyFilePath, printer.CStr(),
                                       static_cast<size_t>(printer.CStrSize() - 1));
}

}  // namespace

UserSettings* UserSettings::getInstance() {
  if (!sharedUserSettings) sharedUserSettings = new (std::nothrow) UserSettings();
  ensureLegacyFilePath();
  return sharedUserSettings;
}

void UserSettings::destroyInstance() {
  delete sharedUserSettings;
  sharedUserSettings = nullptr;
}

int UserSettings::getIntegerForKey(const char* key) {
  return getIntegerForKey(key, 0);
}

int UserSettings::getIntegerForKey(const char* key, int defaultValue) {
  Document doc;
  tinyxml2::XMLElement* entry = findLegacyEntry(key, doc);
  if (entry) {
    if (const tinyxml2::XMLNode* first = entry->FirstChild()) {
      // The value goes into the user defaults and to disk before it leaves the legacy file, so a crash
      // in between migrates it again rather than losing it. One document, one save.
      int value = parseInteger(first->Value());
      ioskit::UserDefaults& defaults = ioskit::UserDefaults::standardUserDefaults();
      defaults.setObject(key, ioskit::PlistValue::integer(value));
      defaults.synchronize();
      deleteLegacyEntry(doc.get(), entry);
      return value;
    }
    deleteLegacyEntry(doc.get(), entry);
  }
  if (!key) return defaultValue;
  std::optional<ioskit::PlistValue> stored = ioskit::UserDefaults::standardUserDefaults().objectForKey(key);
  return stored ? integerOf(*stored, defaultValue) : defaultValue;
}

void UserSettings::setIntegerForKey(const char* key, int value) {
  Document doc;
  tinyxml2::XMLElement* entry = findLegacyEntry(key, doc);
  deleteLegacyEntry(doc.get(), entry);
  if (!key) return;
  ioskit::UserDefaults::standardUserDefaults().setObject(key, ioskit::PlistValue::integer(value));
}

void UserSettings::flush() {
  ioskit::UserDefaults::standardUserDefaults().synchronize();
}

}  // namespace mirelo
