/*
 * Implements the file service over the platform. Relative lookups go to the application bundle,
 * absolute ones to the file manager, and the writable folder defaults to Documents. Property lists
 * are parsed and written by the platform serializer. Recursive converters (valueFromPlist with its
 * map and vector helpers one way, plistFromValue with plistFromValueMap the other) turn them into
 * Value trees and back. Elements with no counterpart come out empty or as nullopt, and the
 * container helpers drop them, so converted trees hold no null entries.
 */
#include "mirelo/platform/FileUtilsApple.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "ioskit/foundation/FileManager.h"
#include "ioskit/foundation/PropertyListSerialization.h"
#include "ioskit/foundation/StandardDirectories.h"

namespace mirelo {

using ioskit::PlistValue;

// The main bundle is captured once here, and every relative lookup below goes through it.
FileUtilsApple::FileUtilsApple() : bundle_(ioskit::Bundle::mainBundle()) {}
FileUtilsApple::~FileUtilsApple() = default;

std::string FileUtilsApple::getWritablePath() const {
  // A path set through setWritablePath wins; otherwise the Documents folder gets a trailing slash
  // so a file name can be appended directly.
  if (!writableOverride_.empty()) return writableOverride_;
  return ioskit::StandardDirectories::documentsDirectory() + "/";
}

Value FileUtilsApple::valueFromPlist(const PlistValue& element) {
  switch (element.kind()) {
    case PlistValue::Kind::String:
      return Value(element.asString());
    case PlistValue::Kind::Boolean:
      return Value(element.asBoolean());
    case PlistValue::Kind::Integer: {
      int64_t v = element.asInteger();
      // Value stores an int, so a larger integer is clamped instead of truncated: 3000000000
      // becomes 2147483647 and -3000000000 becomes -2147483648.
      v = std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
      return Value(static_cast<int>(v));
    }
    case PlistValue::Kind::Real:
      return Value(element.asReal());
    case PlistValue::Kind::Dictionary:
      return Value(valueMapFromPlist(element));
    case PlistValue::Kind::Array:
      return Value(valueVectorFromPlist(element));
    case PlistValue::Kind::Date:
    case PlistValue::Kind::Data:
      break;
  }
  // Date and Data reach this empty Value, which the container helpers treat as "leave out".
  return Value();
}

ValueMap FileUtilsApple::valueMapFromPlist(const PlistValue& dictionary) {
  ValueMap map;
  for (const auto& [key, element] : dictionary.asDictionary()) {
    Value v = valueFromPlist(element);
    // A key whose value could not be converted is absent from the map rather than present and
    // empty.
    if (!v.isNull()) map[key] = std::move(v);
  }
  return map;
}

ValueVector FileUtilsApple::valueVectorFromPlist(const PlistValue& array) {
  ValueVector vector;
  for (const auto& element : array.asArray()) {
    Value v = valueFromPlist(element);
    if (!v.isNull()) vector.push_back(std::move(v));
  }
  return vector;
}

// Float and Double both become reals; None, Byte and IntKeyMap yield nullopt so the caller omits
// them.
std::optional<PlistValue> FileUtilsApple::plistFromValue(const Value& value) {
  switch (value.getType()) {
    case ValueType::Float:
      return PlistValue::real(value.asFloat());
    case ValueType::Double:
      return PlistValue::real(value.asDouble());
    case ValueType::Boolean:
      return PlistValue::boolean(value.asBool());
    case ValueType::Integer:
      return PlistValue::integer(value.asInt());
    case ValueType::String:
      return PlistValue::string(value.asString());
    case ValueType::Map:
      return plistFromValueMap(value.asValueMap());
    case ValueType::Vector: {
      PlistValue array = PlistValue::array();
      for (const auto& element : value.asValueVector()) {
        // Skipped elements make the array shorter than the vector, so later indices shift down.
        if (auto converted = plistFromValue(element)) array.append(std::move(*converted));
      }
      return array;
    }
    case ValueType::None:
    case ValueType::Byte:
    case ValueType::IntKeyMap:
      break;
  }
  return std::nullopt;
}

PlistValue FileUtilsApple::plistFromValueMap(const ValueMap& map) {
  PlistValue dictionary;
  for (const auto& [key, value] : map) {
    if (auto converted = plistFromValue(value)) dictionary.set(key, std::move(*converted));
  }
  return dictionary;
}

ValueMap FileUtilsApple::readPlistDictionary(const std::string& name) {
  std::string path = resolvePath(name);
  // An unresolved name, an unreadable file and a root of the wrong kind all give the same empty
  // map.
  if (path.empty()) return ValueMap();
  std::optional<PlistValue> root = ioskit::PropertyListSerialization::readFile(path);
  if (!root || !root->isDictionary()) return ValueMap();
  return valueMapFromPlist(*root);
}

ValueMap FileUtilsApple::parsePlistDictionary(const char* bytes, int64_t size) {
  // Rejects non-positive sizes before the cast to size_t, where a negative value would wrap to a
  // huge length.
  if (!bytes || size <= 0) return ValueMap();
  std::optional<PlistValue> root = ioskit::PropertyListSerialization::read(bytes, static_cast<size_t>(size));
  if (!root || !root->isDictionary()) return ValueMap();
  return valueMapFromPlist(*root);
}

bool FileUtilsApple::writePlistDictionary(const ValueMap& dict, const std::string& path) {
  // The path is used as given and is not passed through resolvePath.
  return ioskit::PropertyListSerialization::writeFile(plistFromValueMap(dict), path, ioskit::PlistFormat::Xml,
                                                      true);
}

ValueVector FileUtilsApple::readPlistArray(const std::string& name) {
  std::string path = resolvePath(name);
  if (path.empty()) return ValueVector();
  std::optional<PlistValue> root = ioskit::PropertyListSerialization::readFile(path);
  if (!root || !root->isArray()) return ValueVector();
  return valueVectorFromPlist(*root);
}

bool FileUtilsApple::fileExistsAt(const std::string& path) const {
  if (path.empty()) return false;
  // A path starting with '/' is checked on disk; anything else is looked up in the bundle.
  if (path[0] == '/') return ioskit::FileManager::fileExistsAtPath(path);
  size_t slash = path.find_last_of('/');
  // Splits "images/hero.png" into file "hero.png" and directory "images/"; a name with no slash
  // gets an empty directory.
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  return !bundle_.pathForResource(file, directory).empty();
}

std::string FileUtilsApple::locateInDirectory(const std::string& directory, const std::string& file) {
  if (!directory.empty() && directory[0] == '/') {
    // The directory is concatenated without a separator, so it has to end in '/'.
    std::string path = directory + file;
    return ioskit::FileManager::fileExistsAtPath(path) ? path : "";
  }
  return bundle_.pathForResource(file, directory);
}

}  // namespace mirelo
