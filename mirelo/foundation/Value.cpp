/*
 * Implements Value, a tagged union whose string and container kinds own a heap object through a
 * pointer in payload_. Each constructor sets type_ to match the member it fills, and clear deletes
 * according to type_. Copying allocates a fresh heap object, while moving hands the pointer over
 * and leaves the source as kind none. Conversions switch on type_ and use saturating helpers, so
 * out-of-range numbers and text never reach an undefined cast.
 */
#include "mirelo/foundation/Value.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <utility>

#include "mirelo/foundation/NumberUtils.h"

namespace mirelo {

// These are returned by reference from the const accessors for values of another kind, so they
// must outlive every caller.
const ValueVector EMPTY_VALUE_VECTOR;
const ValueMap EMPTY_VALUE_MAP;
const IntKeyValueMap EMPTY_INT_KEY_VALUE_MAP;
const Value Value::EMPTY;

namespace {

// Truncates toward zero; NaN reads as 0 and magnitudes beyond int saturate, where a plain cast would be
// undefined.
int clampToInt(double d) {
  // Examples: 3.9 gives 3, -3.9 gives -3 and 1e10 gives INT_MAX. The two bounds are the first
  // doubles whose truncation no longer fits in int.
  if (std::isnan(d)) return 0;
  if (d >= 2147483648.0) return INT_MAX;
  if (d <= -2147483649.0) return INT_MIN;
  return static_cast<int>(d);
}

// Narrowing a double beyond the float range is undefined; saturate to the infinities the hardware would give.
float narrowToFloat(double d) {
  // Comparisons with NaN are false, so NaN reaches the cast unchanged; 1e39 gives +infinity.
  if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

// The decimal integer at the start of text, as atoi reads it, saturated to the int range instead of
// overflowing.
int parseInt(const std::string& text) {
  // Leading whitespace and a sign are accepted, and parsing stops at the first non-digit: " 12px"
  // gives 12, "abc" gives 0 and "3000000000" gives INT_MAX.
  const long long n = std::strtoll(text.c_str(), nullptr, 10);
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}

template <class T>
std::string streamNumber(T v, int precision) {
  std::ostringstream out;
  // The classic locale keeps the decimal point a '.' and drops digit grouping, whatever the global
  // locale is.
  out.imbue(std::locale::classic());
  // Precision counts significant digits in the default format: 7 for float and 16 for double, so
  // 0.1f prints as 0.1.
  out << std::setprecision(precision) << v;
  return out.str();
}

// Writable stand-ins for the containers of a value of another kind: emptied each time they are handed out.
template <class C>
C& scratch() {
  // thread_local gives each thread its own container, so a call on one thread never clears scratch
  // handed out on another.
  thread_local C container;
  container.clear();
  return container;
}

std::string tabs(int n) {
  return std::string(static_cast<std::size_t>(n), '\t');
}

}  // namespace

Value::Value(unsigned char v) : type_(ValueType::Byte) {
  payload_.byteVal = v;
}
Value::Value(int v) : type_(ValueType::Integer) {
  payload_.intVal = v;
}
Value::Value(float v) : type_(ValueType::Float) {
  payload_.floatVal = v;
}
Value::Value(double v) : type_(ValueType::Double) {
  payload_.doubleVal = v;
}
Value::Value(bool v) : type_(ValueType::Boolean) {
  payload_.boolVal = v;
}
// A null pointer becomes an empty string, because std::string cannot be constructed from a null
// pointer.
Value::Value(const char* v) : type_(ValueType::String) {
  payload_.strVal = new std::string(v ? v : "");
}
Value::Value(const std::string& v) : type_(ValueType::String) {
  payload_.strVal = new std::string(v);
}
Value::Value(std::string&& v) : type_(ValueType::String) {
  payload_.strVal = new std::string(std::move(v));
}
Value::Value(const ValueVector& v) : type_(ValueType::Vector) {
  payload_.vectorVal = new ValueVector(v);
}
Value::Value(ValueVector&& v) : type_(ValueType::Vector) {
  payload_.vectorVal = new ValueVector(std::move(v));
}
Value::Value(const ValueMap& v) : type_(ValueType::Map) {
  payload_.mapVal = new ValueMap(v);
  // Every map a value owns gets a maximum load factor of 1, here and in the copy and reset paths.
  payload_.mapVal->max_load_factor(1.0f);
}
Value::Value(ValueMap&& v) : type_(ValueType::Map) {
  payload_.mapVal = new ValueMap(std::move(v));
  payload_.mapVal->max_load_factor(1.0f);
}
Value::Value(const IntKeyValueMap& v) : type_(ValueType::IntKeyMap) {
  payload_.intKeyMapVal = new IntKeyValueMap(v);
  payload_.intKeyMapVal->max_load_factor(1.0f);
}
Value::Value(IntKeyValueMap&& v) : type_(ValueType::IntKeyMap) {
  payload_.intKeyMapVal = new IntKeyValueMap(std::move(v));
  payload_.intKeyMapVal->max_load_factor(1.0f);
}

Value::Value(const Value& other) : type_(other.type_) {
  payload_.strVal = nullptr;
  switch (other.type_) {
    case ValueType::Byte:
    case ValueType::Integer:
    case ValueType::Float:
    case ValueType::Double:
    case ValueType::Boolean:
      // Scalar kinds have no heap part, so copying the whole union copies whichever member is
      // active.
      payload_ = other.payload_;
      break;
    case ValueType::String:
      // Heap kinds get a new object of their own, so the copy and the source never share a string
      // or container.
      payload_.strVal = new std::string(*other.payload_.strVal);
      break;
    case ValueType::Vector:
      payload_.vectorVal = new ValueVector(*other.payload_.vectorVal);
      break;
    case ValueType::Map:
      payload_.mapVal = new ValueMap(*other.payload_.mapVal);
      payload_.mapVal->max_load_factor(1.0f);
      break;
    case ValueType::IntKeyMap:
      payload_.intKeyMapVal = new IntKeyValueMap(*other.payload_.intKeyMapVal);
      payload_.intKeyMapVal->max_load_factor(1.0f);
      break;
    default:
      break;
  }
}

Value::Value(Value&& other) noexcept : payload_(other.payload_), type_(other.type_) {
  // The source becomes kind none with a null pointer, so its destructor frees nothing that now
  // belongs to this value.
  other.payload_.strVal = nullptr;
  other.type_ = ValueType::None;
}

Value::~Value() {
  clear();
}

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    // Copy first: other may live inside this value's own payload.
    Value copy(other);
    swap(copy);
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    // Take other's payload first: other may live inside this value's own payload, which the old payload's
    // destruction (in taken's destructor) then frees.
    Value taken(std::move(other));
    swap(taken);
  }
  return *this;
}

void Value::swap(Value& other) noexcept {
  std::swap(payload_, other.payload_);
  std::swap(type_, other.type_);
}

void Value::clear() {
  switch (type_) {
    case ValueType::String:
      delete payload_.strVal;
      break;
    case ValueType::Vector:
      delete payload_.vectorVal;
      break;
    case ValueType::Map:
      delete payload_.mapVal;
      break;
    case ValueType::IntKeyMap:
      delete payload_.intKeyMapVal;
      break;
    default:
      break;
  }
  // Nulling the pointer and the tag means a second clear, or the destructor after clear, frees
  // nothing.
  payload_.strVal = nullptr;
  type_ = ValueType::None;
}

void Value::reset(ValueType type) {
  if (type == type_) return;
  clear();
  switch (type) {
    case ValueType::String:
      payload_.strVal = new std::string();
      break;
    case ValueType::Vector:
      payload_.vectorVal = new ValueVector();
      break;
    case ValueType::Map:
      payload_.mapVal = new ValueMap();
      payload_.mapVal->max_load_factor(1.0f);
      break;
    case ValueType::IntKeyMap:
      payload_.intKeyMapVal = new IntKeyValueMap();
      payload_.intKeyMapVal->max_load_factor(1.0f);
      break;
    default:
      break;
  }
  type_ = type;
}

// Byte, Integer and Boolean convert exactly. Float kinds truncate with saturation, so 2.9f gives
// 2. Strings parse their leading integer, so "7.5" gives 7.
int Value::asInt() const {
  switch (type_) {
    case ValueType::Byte:
      return payload_.byteVal;
    case ValueType::Integer:
      return payload_.intVal;
    case ValueType::Float:
      return clampToInt(payload_.floatVal);
    case ValueType::Double:
      return clampToInt(payload_.doubleVal);
    case ValueType::Boolean:
      return payload_.boolVal ? 1 : 0;
    case ValueType::String:
      return parseInt(*payload_.strVal);
    default:
      return 0;
  }
}

float Value::asFloat() const {
  switch (type_) {
    case ValueType::Float:
      return payload_.floatVal;
    case ValueType::Double:
      // A Double beyond the float range becomes an infinity rather than an undefined cast. Strings
      // are parsed as double first and then narrowed the same way.
      return narrowToFloat(payload_.doubleVal);
    case ValueType::String:
      return narrowToFloat(stringToDouble(payload_.strVal->c_str()));
    default:
      // Byte, Integer, Boolean and none go through asDouble. Ints above 2^24 may round: 16777217
      // becomes 16777216.
      return static_cast<float>(asDouble());
  }
}

double Value::asDouble() const {
  switch (type_) {
    case ValueType::Byte:
      return payload_.byteVal;
    case ValueType::Integer:
      return payload_.intVal;
    case ValueType::Float:
      return payload_.floatVal;
    case ValueType::Double:
      return payload_.doubleVal;
    case ValueType::Boolean:
      return payload_.boolVal ? 1.0 : 0.0;
    case ValueType::String:
      return stringToDouble(payload_.strVal->c_str());
    default:
      return 0.0;
  }
}

bool Value::asBool() const {
  switch (type_) {
    case ValueType::Byte:
      return payload_.byteVal != 0;
    case ValueType::Integer:
      return payload_.intVal != 0;
    case ValueType::Float:
      return payload_.floatVal != 0.0f;
    case ValueType::Double:
      return payload_.doubleVal != 0.0;
    case ValueType::Boolean:
      return payload_.boolVal;
    case ValueType::String:
      // Only the exact texts "0" and "false" read as false; "False", " 0" and "no" all read as
      // true.
      return *payload_.strVal != "0" && *payload_.strVal != "false";
    default:
      return false;
  }
}

std::string Value::asString() const {
  switch (type_) {
    case ValueType::Byte:
      // A Byte becomes a one-character string holding that byte, not its decimal number: 65 gives
      // "A".
      return std::string(1, static_cast<char>(payload_.byteVal));
    case ValueType::Integer:
      return std::to_string(payload_.intVal);
    case ValueType::Float:
      return streamNumber(payload_.floatVal, 7);
    case ValueType::Double:
      return streamNumber(payload_.doubleVal, 16);
    case ValueType::Boolean:
      return payload_.boolVal ? "true" : "false";
    case ValueType::String:
      return *payload_.strVal;
    default:
      return std::string();
  }
}

const ValueVector& Value::asValueVector() const {
  // The const forms return a shared empty container, so reading a value of another kind allocates
  // nothing.
  return type_ == ValueType::Vector ? *payload_.vectorVal : EMPTY_VALUE_VECTOR;
}
ValueVector& Value::asValueVector() {
  // The scratch container is cleared on entry, so a reference from an earlier call on the same
  // thread loses its contents.
  return type_ == ValueType::Vector ? *payload_.vectorVal : scratch<ValueVector>();
}
const ValueMap& Value::asValueMap() const {
  return type_ == ValueType::Map ? *payload_.mapVal : EMPTY_VALUE_MAP;
}
ValueMap& Value::asValueMap() {
  return type_ == ValueType::Map ? *payload_.mapVal : scratch<ValueMap>();
}
const IntKeyValueMap& Value::asIntKeyMap() const {
  return type_ == ValueType::IntKeyMap ? *payload_.intKeyMapVal : EMPTY_INT_KEY_VALUE_MAP;
}
IntKeyValueMap& Value::asIntKeyMap() {
  return type_ == ValueType::IntKeyMap ? *payload_.intKeyMapVal : scratch<IntKeyValueMap>();
}

std::string Value::getDescription() const {
  std::string out = "\n";
  describe(out, 0);
  return out;
}

void Value::describe(std::string& out, int depth) const {
  switch (type_) {
    case ValueType::Vector: {
      // At depth 1 or more, the entry's key prefix is already on the current line, so the opening
      // bracket starts a new line.
      if (depth >= 1) out += "\n";
      out += tabs(depth) + "[\n";
      int i = 0;
      for (const Value& element : *payload_.vectorVal) {
        // Elements are numbered by position from 0, and each is followed by its own description at
        // one more tab.
        out += tabs(depth + 1) + std::to_string(i++) + ": ";
        element.describe(out, depth + 1);
      }
      out += tabs(depth) + "]\n";
      break;
    }
    case ValueType::Map:
      if (depth >= 1) out += "\n";
      out += tabs(depth) + "{\n";
      // Entries come in the unordered_map's iteration order, so the order of keys in the text is
      // not fixed.
      for (const auto& [key, value] : *payload_.mapVal) {
        out += tabs(depth + 1) + key + ": ";
        value.describe(out, depth + 1);
      }
      out += tabs(depth) + "}\n";
      break;
    case ValueType::IntKeyMap:
      if (depth >= 1) out += "\n";
      out += tabs(depth) + "{\n";
      for (const auto& [key, value] : *payload_.intKeyMapVal) {
        out += tabs(depth + 1) + std::to_string(key) + ": ";
        value.describe(out, depth + 1);
      }
      out += tabs(depth) + "}\n";
      break;
    default:
      out += asString() + "\n";
      break;
  }
}

}  // namespace mirelo
