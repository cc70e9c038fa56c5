/*
 * Checks PropertyListSerialization and PlistValue. Trees of every kind round-trip through XML and
 * binary files, and files written by hand or by libplist read correctly. Damaged, cyclic,
 * oversized or overly deep input fails without building anything, and values that a format cannot
 * hold are refused on write. PlistValue accessors return neutral values for the wrong kind, and
 * dictionaries keep insertion order.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <string>

#include "ioskit/foundation/PropertyListSerialization.h"
#include "tests/support/TempFolder.h"

using ioskit::PlistFormat;
using ioskit::PlistValue;
using ioskit::PropertyListSerialization;

namespace {

// One element of every kind, nested, with the awkward values: a negative and a 64-bit integer, text
// that needs XML escaping, bytes with a NUL. (XML dates hold whole seconds.)
PlistValue everyKind() {
  PlistValue inner;
  inner.set("deep", PlistValue::array({PlistValue::integer(1), PlistValue::dictionary()}));
  PlistValue root;
  root.set("yes", PlistValue::boolean(true));
  root.set("no", PlistValue::boolean(false));
  root.set("int", PlistValue::integer(-42));
  // 2^40 does not fit in 32 bits, so it checks wide integer encoding.
  root.set("wide", PlistValue::integer(int64_t{1} << 40));
  root.set("real", PlistValue::real(0.1));
  root.set("text", PlistValue::string("caf\xc3\xa9 <&> \"q\""));
  root.set("empty", PlistValue::string(""));
  root.set("date", PlistValue::date(410000000.0));
  root.set("data", PlistValue::data({0, 1, 2, 0xff, 0}));
  root.set("list", PlistValue::array({PlistValue::string("a"), PlistValue::real(-2.5), inner}));
  root.set("dict", inner);
  return root;
}

// Reads an in-memory buffer and lets the reader detect the format.
std::optional<PlistValue> readString(const std::string& s) {
  return PropertyListSerialization::read(s.data(), s.size());
}

class PropertyListFormats : public ::testing::TestWithParam<PlistFormat> {};

TEST_P(PropertyListFormats, EveryKindSurvivesAWriteAndARead) {
  support::TempFolder dir;
  std::string path = dir.file("every.plist");
  // Checks both the direct and the atomic write path.
  for (bool atomically : {false, true}) {
    ASSERT_TRUE(PropertyListSerialization::writeFile(everyKind(), path, GetParam(), atomically));
    // seen starts out as the wrong format, so matching afterwards proves readFile reported what it
    // found.
    PlistFormat seen = GetParam() == PlistFormat::Xml ? PlistFormat::Binary : PlistFormat::Xml;
    std::optional<PlistValue> back = PropertyListSerialization::readFile(path, &seen);
    ASSERT_TRUE(back);
    EXPECT_EQ(seen, GetParam());
    EXPECT_TRUE(*back == everyKind());
  }
}

TEST(PropertyList, BinaryDatesKeepTheirFractionOnEitherSideOfTheReferenceDate) {
  // Negative values lie before the reference date, where a fraction must survive rounding in the
  // other direction.
  for (double when : {1234.25, -1120.895902, -5.0, 410000000.5}) {
    PlistValue root;
    root.set("when", PlistValue::date(when));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(PropertyListSerialization::write(root, PlistFormat::Binary, bytes));
    std::optional<PlistValue> back = PropertyListSerialization::read(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->find("when")->asDate(), when, 2e-6);
  }
}

// Runs each TEST_P once with XML and once with binary.
INSTANTIATE_TEST_SUITE_P(Both, PropertyListFormats, ::testing::Values(PlistFormat::Xml, PlistFormat::Binary));

TEST(PropertyList, ReadsXmlWrittenByHand) {
  // 00:01:40 after the reference date is 100 seconds, which is what the date check expects.
  const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>b</key><true/>
  <key>i</key><integer>-7</integer>
  <key>r</key><real>2.5</real>
  <key>s</key><string>x &amp; y</string>
  <key>d</key><date>2001-01-01T00:01:40Z</date>
  <key>bytes</key><data>AAH/</data>
  <key>a</key><array><integer>1</integer><string>two</string></array>
  <key>m</key><dict><key>k</key><false/></dict>
</dict>
</plist>)";
  std::optional<PlistValue> v = readString(xml);
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->find("b")->asBoolean());
  EXPECT_EQ(v->find("i")->asInteger(), -7);
  EXPECT_EQ(v->find("r")->asReal(), 2.5);
  EXPECT_EQ(v->find("s")->asString(), "x & y");
  EXPECT_EQ(v->find("d")->kind(), PlistValue::Kind::Date);
  EXPECT_EQ(v->find("d")->asDate(), 100.0);
  EXPECT_EQ(v->find("bytes")->asData(), (PlistValue::Bytes{0, 1, 0xff}));
  ASSERT_EQ(v->find("a")->asArray().size(), 2u);
  EXPECT_EQ(v->find("a")->asArray()[1].asString(), "two");
  EXPECT_EQ(v->find("m")->find("k")->kind(), PlistValue::Kind::Boolean);
  // Keys keep the order of the file.
  EXPECT_EQ(v->asDictionary().front().first, "b");
  EXPECT_EQ(v->asDictionary().back().first, "m");
}

// A binary file produced by the library directly, so the reader is checked against bytes our own
// writer did not make.
TEST(PropertyList, ReadsBinaryMadeByTheLibrary) {
  plist_t dict = plist_new_dict();
  // The negative value goes in as its two's-complement unsigned form, and the reader must give -3
  // back.
  plist_dict_set_item(dict, "n", plist_new_uint(static_cast<uint64_t>(int64_t{-3})));
  plist_dict_set_item(dict, "s", plist_new_string("bin"));
  // The reader drops UID values, so find returns null for this key.
  plist_dict_set_item(dict, "u", plist_new_uid(5));  // keyed-archive ids have no place in the tree
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(dict, &bytes, &length);
  plist_free(dict);
  PlistFormat format = PlistFormat::Xml;
  std::optional<PlistValue> v = PropertyListSerialization::read(bytes, length, &format);
  // The buffer is freed right after reading, so the tree v must not point into it.
  plist_to_bin_free(bytes);
  ASSERT_TRUE(v);
  EXPECT_EQ(format, PlistFormat::Binary);
  EXPECT_EQ(v->find("n")->asInteger(), -3);
  EXPECT_EQ(v->find("s")->asString(), "bin");
  EXPECT_EQ(v->find("u"), nullptr);
}

TEST(PropertyList, MalformedInputFailsCleanly) {
  std::string deep;
  // Ten levels past kMaxDepth.
  for (int i = 0; i < PropertyListSerialization::kMaxDepth + 10; ++i) deep += "<array>";
  for (int i = 0; i < PropertyListSerialization::kMaxDepth + 10; ++i) deep += "</array>";
  std::string validBinary;
  {
    std::vector<uint8_t> out;
    ASSERT_TRUE(PropertyListSerialization::write(everyKind(), PlistFormat::Binary, out));
    validBinary.assign(out.begin(), out.end());
  }
  // Cases, in order: empty, not a plist, unterminated, too deep, bad UTF-8 text, an embedded NUL
  // (the explicit length 35 keeps it), a bad UTF-8 key, a bare binary header, a header followed by
  // junk, and two truncated binaries.
  const std::string cases[] = {
      "",
      "not a property list",
      "<plist><dict><key>a</key><string>unterminated",
      "<plist>" + deep + "</plist>",
      "<plist><string>not UTF-8: \xff</string></plist>",
      std::string("<plist><string>a\0b</string></plist>", 35),
      "<plist><dict><key>\xc3</key><true/></dict></plist>",
      "bplist00",
      "bplist00" + std::string(40, '\xff'),
      validBinary.substr(0, validBinary.size() / 2),
      validBinary.substr(0, validBinary.size() - 3),
  };
  for (const auto& input : cases) {
    SCOPED_TRACE(input.substr(0, 60));
    EXPECT_FALSE(readString(input));
  }
  // A null buffer must fail even with a non-zero length.
  EXPECT_FALSE(PropertyListSerialization::read(nullptr, 10));
}

// Assembles a binary property list from encoded objects (2-byte offsets, 1-byte references).
std::string binaryPlist(const std::vector<std::string>& objects, uint8_t top = 0) {
  std::string out = "bplist00";
  std::vector<size_t> offsets;
  for (const auto& o : objects) {
    offsets.push_back(out.size());
    out += o;
  }
  // The offset table follows the objects. Each offset is two big-endian bytes, so the objects must
  // end within 65535 bytes.
  size_t table = out.size();
  for (size_t off : offsets) {
    out += static_cast<char>(off >> 8);
    out += static_cast<char>(off & 0xff);
  }
  auto be64 = [](uint64_t v) {
    std::string b(8, '\0');
    for (int i = 7; i >= 0; --i, v >>= 8) b[i] = static_cast<char>(v & 0xff);
    return b;
  };
  // The 32-byte trailer holds six padding bytes, the offset size 2 and reference size 1, then the
  // object count, the top object's index and the table's position, each as 8 big-endian bytes.
  out += std::string(6, '\0') + '\x02' + '\x01' + be64(objects.size()) + be64(top) + be64(table);
  return out;
}

TEST(PropertyList, BinaryStructureIsCheckedBeforeParsing) {
  using namespace std::string_literals;
  // A dictionary {"k": 1} and an array naming one string twice: both fine.
  std::optional<PlistValue> dict = readString(binaryPlist({"\xD1\x01\x02"s, "\x51k"s, "\x10\x01"s}));
  ASSERT_TRUE(dict);
  EXPECT_EQ(dict->find("k")->asInteger(), 1);
  // Two references to one object are shared, not a cycle, so the array is accepted.
  std::optional<PlistValue> shared = readString(binaryPlist({"\xA2\x01\x01"s, "\x52hi"s}));
  ASSERT_TRUE(shared);
  EXPECT_EQ(*shared, PlistValue::array({PlistValue::string("hi"), PlistValue::string("hi")}));

  // Each of these once crashed the parsing library or made it build a huge tree.
  std::vector<std::string> bomb;
  // Ten levels that each repeat references to the next level, closed off by one integer: the
  // eleven objects named in the label below.
  for (int level = 0; level < 10; ++level) {
    bomb.push_back("\xAF\x10\x0F"s + std::string(15, static_cast<char>(level + 1)));
  }
  bomb.push_back("\x10\x01"s);
  const std::pair<const char*, std::string> refused[] = {
      {"NUL inside a string", binaryPlist({"\xA1\x01"s,
                                           "\x53"
                                           "a\0b"s})},
      {"NUL inside a UTF-16 string", binaryPlist({"\x62\x00\x41\x00\x00"s})},
      {"array that contains itself", binaryPlist({"\xA1\x00"s})},
      {"15^10 elements from 11 objects", binaryPlist(bomb)},
      {"reference past the last object", binaryPlist({"\xA1\x05"s})},
      {"string longer than the file", binaryPlist({"\x5F\x10\x7F"
                                                   "abc"s})},
      {"top object out of range", binaryPlist({"\x10\x01"s}, 3)},
  };
  // The label is printed with any case the reader wrongly accepts.
  for (const auto& [what, bytes] : refused) EXPECT_FALSE(readString(bytes)) << what;
}

TEST(PropertyList, NestingDeeperThanTheStackCanFreeIsRefused) {
  // Far deeper than any recursive walk could survive; refused before anything is built.
  const int levels = 2'000'000;
  std::string xml = "<plist>";
  xml.reserve(levels * 16);
  for (int i = 0; i < levels; ++i) xml += "<array>";
  for (int i = 0; i < levels; ++i) xml += "</array>";
  xml += "</plist>";
  EXPECT_FALSE(readString(xml));
  // Self-closing elements, comments and declarations do not count as nesting.
  std::string wide = "<?xml version=\"1.0\"?><!DOCTYPE plist><plist><array><!-- <a><b> -->";
  // 1000 pairs of self-closing elements give 2000 array items at depth one.
  for (int i = 0; i < 1000; ++i) wide += "<array/><true/>";
  wide += "</array></plist>";
  std::optional<PlistValue> v = readString(wide);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->asArray().size(), 2000u);
}

TEST(PropertyList, ReadFileRefusesWhatIsNotARegularFile) {
  support::TempFolder dir;
  // A directory and a missing path both give no value.
  EXPECT_FALSE(PropertyListSerialization::readFile(dir.path()));
  EXPECT_FALSE(PropertyListSerialization::readFile(dir.file("missing.plist")));
}

TEST(PropertyList, WriteRefusesWhatTheFormatCannotHold) {
  std::vector<uint8_t> out;
  PlistValue tooDeep = PlistValue::array();
  // Wraps an array inside arrays until the depth passes kMaxDepth.
  for (int i = 0; i < PropertyListSerialization::kMaxDepth + 2; ++i) tooDeep = PlistValue::array({tooDeep});
  EXPECT_FALSE(PropertyListSerialization::write(tooDeep, PlistFormat::Xml, out));
  PlistValue farDate;
  farDate.set("when", PlistValue::date(1e12));
  EXPECT_FALSE(PropertyListSerialization::write(farDate, PlistFormat::Binary, out));
  // A lead byte without its continuation byte is invalid UTF-8.
  EXPECT_FALSE(PropertyListSerialization::write(PlistValue::string("\xc3("), PlistFormat::Binary, out));
  PlistValue badKey;
  badKey.set("\xed\xa0\x80", PlistValue::integer(1));  // an encoded surrogate
  EXPECT_FALSE(PropertyListSerialization::write(badKey, PlistFormat::Xml, out));
  support::TempFolder dir;
  // A missing parent folder fails both the direct and the atomic write.
  EXPECT_FALSE(PropertyListSerialization::writeFile(PlistValue(), dir.file("no/such/folder/x.plist"),
                                                    PlistFormat::Xml, false));
  EXPECT_FALSE(PropertyListSerialization::writeFile(PlistValue(), dir.file("no/such/folder/x.plist"),
                                                    PlistFormat::Xml, true));
}

TEST(PlistValueTest, AccessorsOfTheWrongKindGiveNeutralValues) {
  PlistValue s = PlistValue::string("7");
  EXPECT_EQ(s.asInteger(), 0);
  EXPECT_FALSE(s.asBoolean());
  EXPECT_TRUE(s.asArray().empty());
  EXPECT_EQ(s.find("x"), nullptr);
  s.set("x", PlistValue::integer(1));  // not a dictionary: nothing happens
  EXPECT_EQ(s, PlistValue::string("7"));

  PlistValue d;
  d.set("k", PlistValue::integer(1));
  // Setting an existing key replaces the value and adds no second entry.
  d.set("k", PlistValue::integer(2));
  EXPECT_EQ(d.asDictionary().size(), 1u);
  EXPECT_EQ(d.find("k")->asInteger(), 2);
  // remove reports whether the key was there.
  EXPECT_TRUE(d.remove("k"));
  EXPECT_FALSE(d.remove("k"));
}

// The writer relies on the order of the entries: a key keeps the place where it was first set, a key set
// again takes the new value there, and a removal closes the gap without losing any other key.
TEST(PlistValueTest, DictionariesKeepTheirOrderThroughSetsAndRemovals) {
  PlistValue d;
  for (const char* key : {"a", "b", "c", "d"}) d.set(key, PlistValue::string(key));
  // b is set again and keeps its second place.
  d.set("b", PlistValue::integer(2));
  EXPECT_TRUE(d.remove("a"));
  EXPECT_TRUE(d.remove("c"));
  // a was removed, so setting it again puts it at the end.
  d.set("a", PlistValue::integer(1));
  const PlistValue::Dictionary expected = {
      {"b", PlistValue::integer(2)}, {"d", PlistValue::string("d")}, {"a", PlistValue::integer(1)}};
  EXPECT_EQ(d.asDictionary(), expected);
  for (const auto& [key, value] : expected) EXPECT_EQ(*d.find(key), value) << key;
  EXPECT_EQ(d.find("c"), nullptr);

  // A copy finds its own entries; an XML file that names a key twice reads the same way.
  const PlistValue copy = d;
  // Changing the original leaves the copy's entries alone.
  d.set("d", PlistValue::integer(4));
  EXPECT_EQ(copy.find("d")->asString(), "d");
  const auto read = readString(
      "<plist version=\"1.0\"><dict><key>x</key><integer>1</integer><key>y</key><integer>2</integer>"
      "<key>x</key><integer>3</integer></dict></plist>");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->asDictionary(),
            (PlistValue::Dictionary{{"x", PlistValue::integer(3)}, {"y", PlistValue::integer(2)}}));
}

}  // namespace
