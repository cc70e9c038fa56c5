#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace ioskit {

// One element of a property list, as read from or written to a file. Dictionaries keep their keys in
// the order they were read or inserted, with each key once; that keeps written files stable and lets
// tests compare trees directly. A key set again keeps its place and takes the new value. Finding and
// setting a key take the same time whatever the size of the dictionary.
class PlistValue {
 public:
  enum class Kind { Boolean, Integer, Real, String, Date, Data, Array, Dictionary };

  using Array = std::vector<PlistValue>;
  using Dictionary = std::vector<std::pair<std::string, PlistValue>>;
  using Bytes = std::vector<uint8_t>;

  // An empty dictionary, the usual root of a property list.
  PlistValue();

  static PlistValue boolean(bool value);
  static PlistValue integer(int64_t value);
  static PlistValue real(double value);
  static PlistValue string(std::string value);
  // Seconds since 2001-01-01 00:00:00 UTC, the reference date of property-list dates.
  static PlistValue date(double secondsSinceReferenceDate);
  static PlistValue data(Bytes bytes);
  static PlistValue array(Array items = {});
  static PlistValue dictionary(Dictionary entries = {});

  Kind kind() const;
  bool isDictionary() const { return kind() == Kind::Dictionary; }
  bool isArray() const { return kind() == Kind::Array; }

  // Each accessor answers the stored value for its own kind and a neutral value (false, 0, empty) for
  // any other kind, so a caller that reads a file of the wrong shape gets nothing rather than a crash.
  bool asBoolean() const;
  int64_t asInteger() const;
  double asReal() const;
  const std::string& asString() const;
  double asDate() const;
  const Bytes& asData() const;
  const Array& asArray() const;
  const Dictionary& asDictionary() const;

  // Dictionary helpers; on a value of another kind find gives null and set/remove do nothing.
  const PlistValue* find(std::string_view key) const;
  PlistValue* find(std::string_view key);
  void set(std::string key, PlistValue value);
  bool remove(std::string_view key);

  // Array helper; does nothing on a value of another kind.
  void append(PlistValue value);

  bool operator==(const PlistValue& other) const;
  bool operator!=(const PlistValue& other) const { return !(*this == other); }

 private:
  struct DateValue {
    double seconds;
    bool operator==(const DateValue& o) const { return seconds == o.seconds; }
  };
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  // The entries in their order, and beside them where each key sits among them.
  struct IndexedDictionary {
    Dictionary entries;
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> positions;
    bool operator==(const IndexedDictionary& o) const { return entries == o.entries; }
  };
  using Storage =
      std::variant<bool, int64_t, double, std::string, DateValue, Bytes, Array, IndexedDictionary>;

  explicit PlistValue(Storage storage);

  Storage value_;
};

}  // namespace ioskit
