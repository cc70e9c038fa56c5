/*
 * Converts between UTF-8 and UTF-16 with the strict ConvertUtf routines, and classifies single
 * UTF-16 units as whitespace or CJK for text layout. utf8ToUtf16 converts through
 * convertUtf8ToWide into a per-thread buffer. utf16ToUtf8 goes through convertUtf16ToUtf8String,
 * which first handles a byte order mark. Empty input gives an empty result and succeeds.
 */
#include "mirelo/foundation/TextUtils.h"

#include <cstring>
#include <vector>

#include "mirelo/foundation/ConvertUtf.h"

namespace mirelo {

bool TextUtils::utf8ToUtf16(const std::string& utf8, std::u16string& out) {
  if (utf8.empty()) {
    out.clear();
    return true;
  }
  // Converted apart, so that out stays as it was on failure. One spare zero unit terminates the result. The
  // buffer is kept, one per thread: labels convert their text whenever it changes, a counter's every frame.
  thread_local std::vector<char16_t> work;
  // Each UTF-8 byte yields at most one UTF-16 unit, so size() units plus one terminator suffice:
  // "héllo" is 6 bytes, converts to 5 units, and gets a 7-unit buffer.
  work.assign(utf8.size() + 1, 0);
  char* cursor = reinterpret_cast<char*>(work.data());
  const unsigned char* errorPosition = nullptr;
  // Width 2 selects UTF-16; the units after the converted ones stay zero and terminate the result.
  if (!convertUtf8ToWide(2, utf8, cursor, errorPosition)) return false;
  // Copies up to the first zero unit.
  out.assign(work.data());
  return true;
}

bool TextUtils::utf16ToUtf8(const std::u16string& utf16, std::string& out) {
  if (utf16.empty()) {
    out.clear();
    return true;
  }
  return convertUtf16ToUtf8String(utf16, out);
}

bool TextUtils::isUnicodeSpace(char16_t ch) {
  return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 || ch == 0x1680 ||
         (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
         ch == 0x3000;
}

// The argument is a single UTF-16 unit, so a character outside the Basic Multilingual Plane, which
// arrives as a surrogate pair, never falls in these ranges.
bool TextUtils::isCjkUnicode(char16_t ch) {
  return (ch >= 0xFE30 && ch <= 0xFE4F)      // CJK compatibility forms
         || (ch >= 0xF900 && ch <= 0xFAFF)   // CJK compatibility ideographs
         || (ch >= 0xAC00 && ch <= 0xD7AF)   // Hangul syllables
         || (ch >= 0x3100 && ch <= 0x31BF)   // Bopomofo, Hangul compatibility jamo, Kanbun
         || (ch >= 0x2FF0 && ch <= 0x30FF)   // ideographic description, CJK punctuation, kana
         || (ch >= 0x4E00 && ch <= 0x9FBF)   // CJK unified ideographs
         || (ch >= 0x2E80 && ch <= 0x2FDF)   // radicals
         || (ch >= 0x31C0 && ch <= 0x4DFF);  // strokes, katakana extensions, enclosed, extension A
}

void TextUtils::trimTrailingSpaces(std::u16string& text) {
  size_t end = text.size();
  while (end > 0 && isUnicodeSpace(text[end - 1])) --end;
  text.resize(end);
}

// Returns -1 for empty text or text made only of ch; for "ab  " with a space it returns 1.
int TextUtils::lastIndexNotOf(const std::u16string& text, char16_t ch) {
  for (size_t i = text.size(); i > 0; --i) {
    if (text[i - 1] != ch) return static_cast<int>(i - 1);
  }
  return -1;
}

bool convertUtf8ToWide(unsigned width, const std::string& utf8, char*& resultCursor,
                       const unsigned char*& errorPosition) {
  const auto* source = reinterpret_cast<const unsigned char*>(utf8.data());
  const unsigned char* sourceEnd = source + utf8.size();
  // width is the result's unit size in bytes, and resultCursor needs room for utf8.size() such
  // units. On failure resultCursor stays put and errorPosition marks where the conversion or
  // validation stopped.
  switch (width) {
    case 1: {
      // Width 1 only validates the bytes and copies them as they are.
      const unsigned char* cursor = source;
      if (!isLegalUtf8String(&cursor, sourceEnd)) {
        errorPosition = cursor;
        return false;
      }
      if (!utf8.empty()) std::memcpy(resultCursor, utf8.data(), utf8.size());
      resultCursor += utf8.size();
      return true;
    }
    case 2: {
      auto* target = reinterpret_cast<char16_t*>(resultCursor);
      if (convertUtf8ToUtf16(&source, sourceEnd, &target, target + utf8.size(), ConversionFlags::Strict) !=
          ConversionResult::Ok) {
        errorPosition = source;
        return false;
      }
      resultCursor = reinterpret_cast<char*>(target);
      return true;
    }
    case 4: {
      auto* target = reinterpret_cast<char32_t*>(resultCursor);
      if (convertUtf8ToUtf32(&source, sourceEnd, &target, target + utf8.size(), ConversionFlags::Strict) !=
          ConversionResult::Ok) {
        errorPosition = source;
        return false;
      }
      resultCursor = reinterpret_cast<char*>(target);
      return true;
    }
    default:
      return true;
  }
}

bool convertUtf16ToUtf8String(const std::u16string& utf16, std::string& out) {
  std::u16string swapped;
  const char16_t* source = utf16.data();
  const char16_t* sourceEnd = source + utf16.size();
  // A leading 0xFFFE is the byte order mark read in the wrong byte order. Every unit of a copy is
  // therefore byte-swapped (0x4100 becomes 0x0041), and the caller's string is left untouched.
  if (source != sourceEnd && *source == 0xFFFE) {
    swapped = utf16;
    for (char16_t& unit : swapped) unit = static_cast<char16_t>((unit << 8) | (unit >> 8));
    source = swapped.data();
    sourceEnd = source + swapped.size();
  }
  // The mark itself, now 0xFEFF in either case, is skipped and not converted.
  if (source != sourceEnd && *source == 0xFEFF) ++source;

  // One unit yields at most three bytes, and a surrogate pair yields four, so four bytes per unit
  // is ample: 3 units get a 13-byte buffer.
  std::string result(utf16.size() * 4 + 1, '\0');
  auto* target = reinterpret_cast<unsigned char*>(result.data());
  auto* targetStart = target;
  if (convertUtf16ToUtf8(&source, sourceEnd, &target, targetStart + result.size(), ConversionFlags::Strict) !=
      ConversionResult::Ok) {
    // Unlike utf8ToUtf16, a failure here empties out.
    out.clear();
    return false;
  }
  // Trims the result to the bytes actually written.
  result.resize(static_cast<size_t>(target - targetStart));
  out = std::move(result);
  return true;
}

}  // namespace mirelo
