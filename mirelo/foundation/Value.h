#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace mirelo {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using IntKeyValueMap = std::unordered_map<int, Value>;

// Shared empty containers, handed out where there is nothing to read.
extern const ValueVector EMPTY_VALUE_VECTOR;
extern const ValueMap EMPTY_VALUE_MAP;
extern const IntKeyValueMap EMPTY_INT_KEY_VALUE_MAP;

enum class ValueType : std::int32_t {
  None = 0,
  Byte = 1,
  Integer = 2,
  Float = 3,
  Double = 4,
  Boolean = 5,
  String = 6,
  Vector = 7,
  Map = 8,
  IntKeyMap = 9,
};

// A tagged value: nothing, a byte, an integer, a float, a double, a boolean, a string, or a vector or map of
// values. Strings and containers live on the heap and belong to their value alone: copies are deep, moves
// hand the payload over.
class Value {
 public:
  static const Value EMPTY;

  constexpr Value() noexcept : payload_{}, type_(ValueType::None) {}
  Value(unsigned char v);
  Value(int v);
  Value(float v);
  Value(double v);
  Value(bool v);
  // A null text gives the empty string.
  Value(const char* v);
  Value(const std::string& v);
  Value(std::string&& v);
  Value(const ValueVector& v);
  Value(ValueVector&& v);
  Value(const ValueMap& v);
  Value(ValueMap&& v);
  Value(const IntKeyValueMap& v);
  Value(IntKeyValueMap&& v);

  Value(const Value& other);
  Value(Value&& other) noexcept;
  ~Value();

  // Both assignments read the source completely before giving up the target's payload, so the source may be
  // the target itself or something the target holds (v = v.asValueMap()["key"]).
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;

  ValueType getType() const { return type_; }
  bool isNull() const { return type_ == ValueType::None; }

  // Conversions never fail: a kind that does not convert reads as 0, 0.0, false or "".
  int asInt() const;
  float asFloat() const;
  double asDouble() const;
  bool asBool() const;
  std::string asString() const;

  // The held container; on a value of another kind, an empty one. The writable forms then hand out a
  // scratch container that is emptied at every such call, so nothing written through it is ever read back.
  const ValueVector& asValueVector() const;
  ValueVector& asValueVector();
  const ValueMap& asValueMap() const;
  ValueMap& asValueMap();
  const IntKeyValueMap& asIntKeyMap() const;
  IntKeyValueMap& asIntKeyMap();

  // A line break and then the value, nested containers indented by tabs, one entry a line.
  std::string getDescription() const;

  // Frees the payload and becomes kind none.
  void clear();
  // Becomes an empty value of the given kind (an empty string or container for the heap kinds); nothing when
  // the kind is already that one.
  void reset(ValueType type);

  void swap(Value& other) noexcept;

 private:
  union Payload {
    unsigned char byteVal;
    int intVal;
    float floatVal;
    double doubleVal;
    bool boolVal;
    std::string* strVal;
    ValueVector* vectorVal;
    ValueMap* mapVal;
    IntKeyValueMap* intKeyMapVal;
  };

  void describe(std::string& out, int depth) const;

  Payload payload_;
  ValueType type_;
};

}  // namespace mirelo
