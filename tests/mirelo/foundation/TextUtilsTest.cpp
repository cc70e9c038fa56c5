/*
 * Checks the UTF-8/UTF-16 helpers of TextUtils and the lower-level ConvertUtf converters.
 * Table-driven cases cover valid and malformed input, with the output preset to a sentinel to see
 * what a failed conversion leaves behind. Further tests cover a round trip, the Unicode space and
 * CJK classifiers, trailing-space trimming and lastIndexNotOf. The ConvertUtf tests check each
 * result code together with where the source and target cursors stop.
 */
#include "mirelo/foundation/TextUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirelo/foundation/ConvertUtf.h"

namespace mirelo {
namespace {

// Builds a string from raw byte values so cases can spell out exact encodings, including invalid
// ones.
std::string bytes(std::initializer_list<unsigned char> list) {
  return std::string(list.begin(), list.end());
}

struct Utf8Case {
  const char* name;
  std::string utf8;
  bool ok;
  std::u16string utf16;  // expected output when ok
};

TEST(TextUtils, Utf8ToUtf16) {
  // A conversion stops at an embedded nul and still succeeds, so five bytes give just ab. Every
  // overlong, surrogate, out-of-range, five-byte, stray or truncated form fails.
  const std::vector<Utf8Case> cases = {
      {"ascii", "Gold", true, u"Gold"},
      {"two and three bytes", bytes({0xC3, 0xA9, 0xE2, 0x82, 0xAC}), true, u"\u00E9\u20AC"},
      {"four bytes become a surrogate pair", bytes({0xF0, 0x9F, 0x98, 0x80}), true, {0xD83D, 0xDE00}},
      {"largest code point", bytes({0xF4, 0x8F, 0xBF, 0xBF}), true, {0xDBFF, 0xDFFF}},
      {"embedded nul cuts the text", std::string("ab\0cd", 5), true, u"ab"},
      {"overlong two-byte form", bytes({0xC0, 0xAF}), false, {}},
      {"overlong three-byte form", bytes({0xE0, 0x80, 0xAF}), false, {}},
      {"encoded surrogate", bytes({0xED, 0xA0, 0x80}), false, {}},
      {"above U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), false, {}},
      {"five-byte form", bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), false, {}},
      {"lone continuation byte", bytes({'a', 0x80}), false, {}},
      {"truncated sequence", bytes({'a', 0xE2, 0x82}), false, {}},
  };
  for (const auto& c : cases) {
    // Preset to a sentinel, so a failed conversion is seen to leave it untouched.
    std::u16string out = u"untouched";
    EXPECT_EQ(TextUtils::utf8ToUtf16(c.utf8, out), c.ok) << c.name;
    EXPECT_EQ(out, c.ok ? c.utf16 : u"untouched") << c.name;
  }
  // Empty input succeeds and clears the output, replacing the x left in it.
  std::u16string out = u"x";
  EXPECT_TRUE(TextUtils::utf8ToUtf16("", out));
  EXPECT_TRUE(out.empty());
}

struct Utf16Case {
  const char* name;
  std::u16string utf16;
  bool ok;
  std::string utf8;
};

TEST(TextUtils, Utf16ToUtf8) {
  // A leading 0xFEFF is dropped, and a leading 0xFFFE makes the rest read byte-swapped, so 0x4100
  // becomes A. Unlike utf8ToUtf16, a failure leaves the output empty rather than untouched.
  const std::vector<Utf16Case> cases = {
      {"byte-order mark is skipped", {0xFEFF, 0x0041}, true, "A"},
      {"byte-swapped input", {0xFFFE, 0x4100, 0xAC20}, true, "A" + bytes({0xE2, 0x82, 0xAC})},
      {"one to four bytes",
       {0x7F, 0x80, 0x7FF, 0x800, 0xD83D, 0xDE00},
       true,
       bytes({0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xF0, 0x9F, 0x98, 0x80})},
      {"only a byte-order mark", {0xFEFF}, true, ""},
      {"lone high surrogate", {0xD800}, false, ""},
      {"high surrogate before a letter", {0xD800, 0x0041}, false, ""},
      {"lone low surrogate", {0x0041, 0xDC00}, false, ""},
  };
  for (const auto& c : cases) {
    std::string out = "untouched";
    EXPECT_EQ(TextUtils::utf16ToUtf8(c.utf16, out), c.ok) << c.name;
    EXPECT_EQ(out, c.utf8) << c.name;
  }
}

// Text with multi-byte sequences must come back byte for byte after going to UTF-16 and back.
TEST(TextUtils, RoundTripThroughBothConversions) {
  const std::string text = "Miner " + bytes({0xE2, 0x9B, 0x8F, 0xF0, 0x9F, 0x92, 0xB0, 0xE9, 0x87, 0x91});
  std::u16string wide;
  std::string back;
  ASSERT_TRUE(TextUtils::utf8ToUtf16(text, wide));
  ASSERT_TRUE(TextUtils::utf16ToUtf8(wide, back));
  EXPECT_EQ(back, text);
}

TEST(TextUtils, CharacterClasses) {
  for (char16_t ch :
       {0x09, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000}) {
    EXPECT_TRUE(TextUtils::isUnicodeSpace(ch)) << std::hex << int(ch);
  }
  // The false cases include 0x08 and 0x0E, just outside the tested 0x09 and 0x0D, and 0x2027, just
  // below 0x2028.
  for (char16_t ch : {0x08, 0x0E, 0x1F, 0x41, 0x200B, 0x2027, 0x3001, 0xFEFF}) {
    EXPECT_FALSE(TextUtils::isUnicodeSpace(ch)) << std::hex << int(ch);
  }
  // Both ends of each range, and the gaps between them.
  for (char16_t ch : {0xFE30, 0xFE4F, 0xF900, 0xFAFF, 0xAC00, 0xD7AF, 0x3100, 0x31BF, 0x2FF0, 0x30FF, 0x4E00,
                      0x9FBF, 0x2E80, 0x2FDF, 0x31C0, 0x4DFF}) {
    EXPECT_TRUE(TextUtils::isCjkUnicode(ch)) << std::hex << int(ch);
  }
  // All but 0x41 sit one step outside a tested range end: for example, 0x2E7F is below 0x2E80 and
  // 0x9FC0 is above 0x9FBF.
  for (char16_t ch : {0x41, 0x2E7F, 0x2FE0, 0x9FC0, 0xABFF, 0xD7B0, 0xF8FF, 0xFB00, 0xFE2F, 0xFE50}) {
    EXPECT_FALSE(TextUtils::isCjkUnicode(ch)) << std::hex << int(ch);
  }
}

TEST(TextUtils, TrimTrailingSpacesAndLastIndexNotOf) {
  // Trailing spaces, including 0x3000, newline and tab, are removed while inner and leading ones
  // stay. All-space text becomes empty.
  const std::vector<std::pair<std::u16string, std::u16string>> trims = {
      {u"ab\u3000 ", u"ab"}, {u"   ", u""}, {u"a b", u"a b"}, {u" a\n\t", u" a"}, {u"", u""}};
  for (const auto& [input, expected] : trims) {
    std::u16string text = input;
    TextUtils::trimTrailingSpaces(text);
    EXPECT_EQ(text, expected);
  }
  // Gives the index of the last character that differs from the one given, or -1 when none does:
  // abcc with c gives 1.
  EXPECT_EQ(TextUtils::lastIndexNotOf(u"abcc", u'c'), 1);
  EXPECT_EQ(TextUtils::lastIndexNotOf(u"abc", u'x'), 2);
  EXPECT_EQ(TextUtils::lastIndexNotOf(u"ccc", u'c'), -1);
  EXPECT_EQ(TextUtils::lastIndexNotOf(u"", u'c'), -1);
}

// The converters stop with both cursors at the start of the sequence concerned.
TEST(ConvertUtf, ResultsAndCursors) {
  // euro is a followed by a three-byte sequence, so converting all 4 bytes writes 2 units. With
  // room for 1 unit, the converter stops after a, with 1 consumed and 1 written. With only 3
  // bytes, the sequence is incomplete and both cursors stop at its start, again 1 and 1.
  const std::string euro = "a" + bytes({0xE2, 0x82, 0xAC});
  const auto* begin = reinterpret_cast<const unsigned char*>(euro.data());
  char16_t units[4] = {};

  struct Case {
    const char* name;
    size_t sourceLength;
    size_t room;
    ConversionResult result;
    size_t consumed;
    size_t written;
  };
  const std::vector<Case> cases = {
      {"ok", 4, 4, ConversionResult::Ok, 4, 2},
      {"target exhausted", 4, 1, ConversionResult::TargetExhausted, 1, 1},
      {"source exhausted", 3, 4, ConversionResult::SourceExhausted, 1, 1},
  };
  for (const auto& c : cases) {
    const unsigned char* source = begin;
    char16_t* target = units;
    EXPECT_EQ(
        convertUtf8ToUtf16(&source, begin + c.sourceLength, &target, units + c.room, ConversionFlags::Strict),
        c.result)
        << c.name;
    EXPECT_EQ(static_cast<size_t>(source - begin), c.consumed) << c.name;
    EXPECT_EQ(static_cast<size_t>(target - units), c.written) << c.name;
  }

  // A pair needs two units of room.
  const std::string emoji = bytes({0xF0, 0x9F, 0x98, 0x80});
  const auto* emojiBegin = reinterpret_cast<const unsigned char*>(emoji.data());
  const unsigned char* source = emojiBegin;
  char16_t* target = units;
  // A four-byte sequence needs a surrogate pair, so with room for one unit it is not started and
  // both cursors stay at the beginning.
  EXPECT_EQ(convertUtf8ToUtf16(&source, emojiBegin + 4, &target, units + 1, ConversionFlags::Strict),
            ConversionResult::TargetExhausted);
  EXPECT_EQ(source, emojiBegin);
  EXPECT_EQ(target, units);

  char32_t wide[2] = {};
  char32_t* wideTarget = wide;
  source = emojiBegin;
  // As UTF-32, the same four bytes become a single unit, so the target advances by 1.
  EXPECT_EQ(convertUtf8ToUtf32(&source, emojiBegin + 4, &wideTarget, wide + 2, ConversionFlags::Strict),
            ConversionResult::Ok);
  EXPECT_EQ(wide[0], U'\U0001F600');
  EXPECT_EQ(wideTarget, wide + 1);
}

TEST(ConvertUtf, Utf16ToUtf8StrictAndLenient) {
  const char16_t lone[] = {0x41, 0xDC00, 0x42};
  unsigned char out[16] = {};
  const char16_t* source = lone;
  unsigned char* target = out;
  // Strict mode stops on the lone low surrogate after writing A: the source is left at index 1
  // with one byte out. Lenient mode encodes it as three bytes and carries on.
  EXPECT_EQ(convertUtf16ToUtf8(&source, lone + 3, &target, out + 16, ConversionFlags::Strict),
            ConversionResult::SourceIllegal);
  EXPECT_EQ(source, lone + 1);
  EXPECT_EQ(target, out + 1);

  source = lone;
  target = out;
  EXPECT_EQ(convertUtf16ToUtf8(&source, lone + 3, &target, out + 16, ConversionFlags::Lenient),
            ConversionResult::Ok);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(target - out)),
            "A" + bytes({0xED, 0xB0, 0x80}) + "B");

  const char16_t euro[] = {0x20AC};
  source = euro;
  target = out;
  // Two bytes of room cannot hold the three-byte form of 0x20AC, so nothing is consumed or
  // written.
  EXPECT_EQ(convertUtf16ToUtf8(&source, euro + 1, &target, out + 2, ConversionFlags::Strict),
            ConversionResult::TargetExhausted);
  EXPECT_EQ(source, euro);
  EXPECT_EQ(target, out);

  const char16_t high[] = {0xD83D};
  source = high;
  // A high surrogate at the end of the input gives SourceExhausted even in lenient mode, and the
  // source stays on it.
  EXPECT_EQ(convertUtf16ToUtf8(&source, high + 1, &target, out + 16, ConversionFlags::Lenient),
            ConversionResult::SourceExhausted);
  EXPECT_EQ(source, high);
}

TEST(ConvertUtf, ConvertUtf8ToWide) {
  const std::string good = "a" + bytes({0xC3, 0xA9});
  const std::string bad = "ab" + bytes({0xC0, 0xAF});

  char narrow[8] = {};
  char* cursor = narrow;
  const unsigned char* error = nullptr;
  // The first argument is the target unit width in bytes: width 1 copies the UTF-8 bytes, and
  // width 4 writes one char32_t per code point. For bad input at widths 1, 2 and 4, error points
  // at the bad sequence, here offset 2, and the cursor stays where it began.
  EXPECT_TRUE(convertUtf8ToWide(1, good, cursor, error));
  EXPECT_EQ(cursor, narrow + 3);
  EXPECT_EQ(std::string(narrow, 3), good);

  char32_t wide[8] = {};
  cursor = reinterpret_cast<char*>(wide);
  EXPECT_TRUE(convertUtf8ToWide(4, good, cursor, error));
  EXPECT_EQ(cursor, reinterpret_cast<char*>(wide + 2));
  EXPECT_EQ(wide[1], U'\u00E9');

  for (unsigned width : {1u, 2u, 4u}) {
    cursor = reinterpret_cast<char*>(wide);
    error = nullptr;
    EXPECT_FALSE(convertUtf8ToWide(width, bad, cursor, error)) << width;
    EXPECT_EQ(error, reinterpret_cast<const unsigned char*>(bad.data()) + 2) << width;
    EXPECT_EQ(cursor, reinterpret_cast<char*>(wide)) << width;
  }

  cursor = narrow;
  // With width 3, the call returns true and the cursor stays put, even on bad input.
  EXPECT_TRUE(convertUtf8ToWide(3, bad, cursor, error));
  EXPECT_EQ(cursor, narrow);
}

}  // namespace
}  // namespace mirelo
