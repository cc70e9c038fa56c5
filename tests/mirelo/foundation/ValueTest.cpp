/*
 * Exercises Value, which holds one of several kinds (none, byte, int, float, double, bool, text,
 * vector, string-keyed map, int-keyed map) and converts between them on request. A table checks
 * every scalar accessor on every kind. Further tests check saturation of out-of-range numbers,
 * deep copying and moving, assignment whose source lives inside the target, the shared empty
 * containers returned for a mismatched kind, reset and clear, and the indented description text.
 * Each test builds its own values; the shared objects they touch are the static empty containers
 * and Value::EMPTY.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "mirelo/foundation/Value.h"

namespace mirelo {
namespace {

// One table row holds a value and what each accessor must return. The loop narrows asDouble to get
// the expected asFloat, so there is no separate float column.
struct ConversionCase {
  const char* name;
  Value value;
  int asInt;
  double asDouble;
  bool asBool;
  std::string asString;
};

TEST(Value, ConvertsBetweenKinds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Rows such as "float 0.1" expect 0.1f widened rather than 0.1, so the float is widened exactly.
  // Only lowercase "false" and "0" read as false; "FALSE", empty text and null text read as true.
  // "  42px" parses to 42 by skipping the blanks and ignoring the trailing letters. "0.123456789"
  // is expected to read as 0.1234567. -2.7f truncates toward zero to -2. Every container gives 0,
  // false and "".
  const ConversionCase cases[] = {
      {"none", Value(), 0, 0.0, false, ""},
      {"byte", Value(static_cast<unsigned char>(65)), 65, 65.0, true, "A"},
      {"byte 255", Value(static_cast<unsigned char>(255)), 255, 255.0, true, "\xff"},
      {"integer", Value(-7), -7, -7.0, true, "-7"},
      {"integer 0", Value(0), 0, 0.0, false, "0"},
      {"float 0.1", Value(0.1f), 0, 0.1f, true, "0.1"},
      {"float 0.5", Value(0.5f), 0, 0.5, true, "0.5"},
      {"float 1e8", Value(1e8f), 100000000, 1e8, true, "1e+08"},
      {"float 1e-5", Value(1e-5f), 0, 1e-5f, true, "1e-05"},
      {"float -2.7 truncates", Value(-2.7f), -2, -2.7f, true, "-2.7"},
      {"double 0.1", Value(0.1), 0, 0.1, true, "0.1"},
      {"double third", Value(1.0 / 3.0), 0, 1.0 / 3.0, true, "0.3333333333333333"},
      {"bool true", Value(true), 1, 1.0, true, "true"},
      {"bool false", Value(false), 0, 0.0, false, "false"},
      {"text false", Value("false"), 0, 0.0, false, "false"},
      {"text FALSE", Value("FALSE"), 0, 0.0, true, "FALSE"},
      {"text 0", Value("0"), 0, 0.0, false, "0"},
      {"text empty", Value(""), 0, 0.0, true, ""},
      {"null text", Value(static_cast<const char*>(nullptr)), 0, 0.0, true, ""},
      {"text 3.99", Value(std::string("3.99")), 3, 3.99, true, "3.99"},
      {"text 12", Value("12"), 12, 12.0, true, "12"},
      {"text leading blanks", Value("  42px"), 42, 42.0, true, "  42px"},
      {"text seven decimals", Value("0.123456789"), 0, 0.1234567, true, "0.123456789"},
      {"vector", Value(ValueVector{Value(1)}), 0, 0.0, false, ""},
      {"map", Value(ValueMap{{"a", Value(1)}}), 0, 0.0, false, ""},
      {"int-key map", Value(IntKeyValueMap{{1, Value(1)}}), 0, 0.0, false, ""},
  };
  for (const auto& c : cases) {
    // Names the row in any failure message, because the loop otherwise gives no hint which case
    // broke.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.asInt(), c.asInt);
    EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
    EXPECT_FLOAT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble));
    EXPECT_EQ(c.value.asBool(), c.asBool);
    EXPECT_EQ(c.value.asString(), c.asString);
  }
  // NaN is kept out of the table because EXPECT_DOUBLE_EQ never matches NaN. A NaN of either width
  // is not zero, so it must read as true.
  EXPECT_TRUE(Value(nan).asBool());
  EXPECT_TRUE(Value(std::numeric_limits<float>::quiet_NaN()).asBool());
}

// Out-of-range and NaN floats and overflowing number texts saturate instead of being undefined.
TEST(Value, OutOfRangeNumbersSaturate) {
  const float inf = std::numeric_limits<float>::infinity();
  // Worked bounds: 2147483647.9 truncates to exactly INT_MAX, 2147483648.0 lies one past it and
  // saturates, and -2147483648.9 truncates to INT_MIN. NaN gives 0. Number texts saturate the same
  // way, even past the range of long.
  const struct {
    const char* name;
    Value value;
    int asInt;
  } ints[] = {
      {"float NaN", Value(std::numeric_limits<float>::quiet_NaN()), 0},
      {"double NaN", Value(std::numeric_limits<double>::quiet_NaN()), 0},
      {"float 1e10", Value(1e10f), INT_MAX},
      {"float -1e10", Value(-1e10f), INT_MIN},
      {"float inf", Value(inf), INT_MAX},
      {"double just below 2^31", Value(2147483647.9), INT_MAX},
      {"double 2^31", Value(2147483648.0), INT_MAX},
      {"double just above -2^31 - 1", Value(-2147483648.9), INT_MIN},
      {"double -1e300", Value(-1e300), INT_MIN},
      {"text beyond int", Value("2147483648"), INT_MAX},
      {"text far beyond long", Value("99999999999999999999999"), INT_MAX},
      {"text below int", Value("-2147483649"), INT_MIN},
      {"text int max", Value("2147483647"), INT_MAX},
  };
  for (const auto& c : ints) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.asInt(), c.asInt);
  }
  // A double beyond float range narrows to a signed infinity instead of being undefined. Likewise,
  // text that overflows double, "1e400", parses to infinity.
  EXPECT_EQ(Value(1e300).asFloat(), inf);
  EXPECT_EQ(Value(-1e300).asFloat(), -inf);
  EXPECT_EQ(Value("1e400").asDouble(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(Value("1e300").asFloat(), inf);
  EXPECT_EQ(Value(std::string(300, '9')).asFloat(), inf);  // longer than the parser's 255-byte window
}

TEST(Value, CopiesAreDeepAndIndependent) {
  Value source(ValueMap{{"list", Value(ValueVector{Value(1), Value("two")})}, {"n", Value(3)}});
  Value target("a string that the copy replaces");
  // Assigning over a text value must drop the text and take the map kind.
  target = source;
  ASSERT_EQ(target.getType(), ValueType::Map);
  // Edits through the copy, at the top level and inside the nested vector, must leave the source
  // untouched, so the copy recurses into children rather than sharing them.
  target.asValueMap()["n"] = Value(4);
  target.asValueMap()["list"].asValueVector().push_back(Value(5));
  EXPECT_EQ(source.asValueMap().at("n").asInt(), 3);
  EXPECT_EQ(source.asValueMap().at("list").asValueVector().size(), 2u);
  EXPECT_EQ(target.asValueMap().at("list").asValueVector().size(), 3u);

  // Int-keyed maps follow the same deep-copy rule.
  Value intKeys(IntKeyValueMap{{7, Value("seven")}});
  Value copy(intKeys);
  copy.asIntKeyMap()[7] = Value("changed");
  EXPECT_EQ(intKeys.asIntKeyMap().at(7).asString(), "seven");

  Value scalar(2.5);
  // Assigning a value of another scalar kind changes the type as well as the payload.
  scalar = Value(true);
  EXPECT_EQ(scalar.getType(), ValueType::Boolean);
  EXPECT_TRUE(scalar.asBool());
}

TEST(Value, MoveLeavesTheSourceEmpty) {
  Value source(ValueVector{Value("x")});
  Value moved(std::move(source));
  // After the move the source is None, and its accessors still answer: "" and an empty vector.
  EXPECT_EQ(source.getType(), ValueType::None);
  EXPECT_EQ(source.asString(), "");
  EXPECT_TRUE(source.asValueVector().empty());
  ASSERT_EQ(moved.asValueVector().size(), 1u);

  Value target("old");
  // Move assignment also leaves the source null and replaces the text held in the target.
  target = std::move(moved);
  EXPECT_TRUE(moved.isNull());
  EXPECT_EQ(target.asValueVector().at(0).asString(), "x");
}

// The source of an assignment may be the target itself or something inside the target's own payload.
TEST(Value, AssignmentFromItselfOrItsOwnContentsIsSafe) {
  auto makeNested = [] {
    return Value(ValueMap{{"k", Value(ValueMap{{"inner", Value("deep")}})}, {"other", Value(1)}});
  };

  Value v = makeNested();
  Value& alias = v;
  // Copying and moving a value onto itself through an alias must leave the two-entry map intact.
  v = alias;
  v = std::move(alias);
  ASSERT_EQ(v.getType(), ValueType::Map);
  EXPECT_EQ(v.asValueMap().size(), 2u);

  // The source is a reference into v's own map. Assignment has to take the entry before freeing
  // v's old payload, or it would read a destroyed element.
  v = v.asValueMap()["k"];
  ASSERT_EQ(v.getType(), ValueType::Map);
  EXPECT_EQ(v.asValueMap().at("inner").asString(), "deep");

  Value w = makeNested();
  // The same holds when moving from a child, and below for a vector element and an int-keyed
  // entry.
  w = std::move(w.asValueMap()["k"]);
  ASSERT_EQ(w.getType(), ValueType::Map);
  EXPECT_EQ(w.asValueMap().at("inner").asString(), "deep");

  Value list(ValueVector{Value("first"), Value(2)});
  list = list.asValueVector()[0];
  EXPECT_EQ(list.asString(), "first");

  Value keyed(IntKeyValueMap{{1, Value(ValueVector{Value(9)})}});
  keyed = std::move(keyed.asIntKeyMap()[1]);
  ASSERT_EQ(keyed.getType(), ValueType::Vector);
  EXPECT_EQ(keyed.asValueVector().at(0).asInt(), 9);
}

// Asking a value for a container of another kind gives an empty container, never a reinterpreted payload.
TEST(Value, ContainerAccessorsOnAnotherKindGiveAnEmptyContainer) {
  const Value number(5);
  // A const accessor on the wrong kind returns the shared static empty container itself, as the
  // address checks show.
  EXPECT_EQ(&number.asValueVector(), &EMPTY_VALUE_VECTOR);
  EXPECT_EQ(&number.asValueMap(), &EMPTY_VALUE_MAP);
  EXPECT_EQ(&number.asIntKeyMap(), &EMPTY_INT_KEY_VALUE_MAP);
  const Value map(ValueMap{{"a", Value(1)}});
  EXPECT_TRUE(map.asValueVector().empty());
  EXPECT_TRUE(map.asIntKeyMap().empty());

  // Writable forms: what is written through the stand-in is never seen again.
  Value text("not a container");
  // Writes through the mutable accessors of a text value land in a scratch container. Later reads
  // still see it empty, the text survives, and the shared const empty map stays empty.
  text.asValueMap()["k"] = Value(1);
  text.asValueVector().push_back(Value(2));
  text.asIntKeyMap()[3] = Value(3);
  EXPECT_TRUE(text.asValueMap().empty());
  EXPECT_TRUE(text.asValueVector().empty());
  EXPECT_TRUE(text.asIntKeyMap().empty());
  EXPECT_EQ(text.asString(), "not a container");
  EXPECT_TRUE(EMPTY_VALUE_MAP.empty());

  // Indexing a missing key yields a None value, and assigning it turns text into a null value.
  text = text.asValueMap()["missing"];
  EXPECT_TRUE(text.isNull());
}

TEST(Value, ResetKeepsTheSameKindAndEmptiesAnother) {
  Value v(ValueVector{Value(1)});
  // Resetting to the kind already held keeps the contents (size stays 1). Resetting to another
  // kind switches type with an empty payload.
  v.reset(ValueType::Vector);
  EXPECT_EQ(v.asValueVector().size(), 1u);
  v.reset(ValueType::Map);
  EXPECT_EQ(v.getType(), ValueType::Map);
  EXPECT_TRUE(v.asValueMap().empty());
  v.reset(ValueType::String);
  EXPECT_EQ(v.asString(), "");
  v.clear();
  EXPECT_TRUE(v.isNull());
  EXPECT_TRUE(Value::EMPTY.isNull());
}

TEST(Value, DescriptionIndentsNestedContainers) {
  // The description starts and ends with a newline. Maps are braced and vectors bracketed, and
  // each entry is "key: value" indented by one tab per depth. Vector keys are the indices. A
  // nested container starts on a new line at the child's depth after "key: ".
  EXPECT_EQ(Value(5).getDescription(), "\n5\n");
  EXPECT_EQ(Value(ValueMap{{"a", Value(1)}}).getDescription(), "\n{\n\ta: 1\n}\n");
  EXPECT_EQ(Value(ValueMap{{"v", Value(ValueVector{Value("x"), Value(true)})}}).getDescription(),
            "\n{\n\tv: \n\t[\n\t\t0: x\n\t\t1: true\n\t]\n}\n");
  EXPECT_EQ(Value(ValueVector{Value(IntKeyValueMap{{4, Value(0.5f)}})}).getDescription(),
            "\n[\n\t0: \n\t{\n\t\t4: 0.5\n\t}\n]\n");
  EXPECT_EQ(Value(ValueVector{}).getDescription(), "\n[\n]\n");
}

}  // namespace
}  // namespace mirelo
