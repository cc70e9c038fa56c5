#pragma once

#include <string>

namespace mirelo {

// UTF-8 / UTF-16 conversion and the character tests of the label layout. UTF-16 text is a sequence of
// 16-bit units; every conversion here is strict.
class TextUtils {
 public:
  // Empty input gives empty output. Stops at an embedded U+0000. On failure out is left as it was.
  static bool utf8ToUtf16(const std::string& utf8, std::u16string& out);
  // Empty input gives empty output. On failure out is emptied.
  static bool utf16ToUtf8(const std::u16string& utf16, std::string& out);

  static bool isUnicodeSpace(char16_t ch);
  static bool isCjkUnicode(char16_t ch);
  // Removes the trailing run of Unicode spaces.
  static void trimTrailingSpaces(std::u16string& text);
  // Index of the last unit that differs from ch; -1 when there is none.
  static int lastIndexNotOf(const std::u16string& text, char16_t ch);
};

// Converts UTF-8 into units of width bytes written from resultCursor:
//   width 1 validates and copies the bytes, width 2 writes UTF-16, width 4 writes UTF-32.
// The caller provides room for at least utf8.size() units (UTF-8 never yields more units than bytes).
// On success resultCursor moves past the output; on failure errorPosition points at the offending input
// byte and false is returned. Any other width does nothing and returns true.
bool convertUtf8ToWide(unsigned width, const std::string& utf8, char*& resultCursor,
                       const unsigned char*& errorPosition);

// Converts UTF-16 to UTF-8. A leading 0xFFFE marks byte-swapped input; a leading byte-order mark is
// skipped. On failure out is emptied.
bool convertUtf16ToUtf8String(const std::u16string& utf16, std::string& out);

}  // namespace mirelo
