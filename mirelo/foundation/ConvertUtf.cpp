/*
 * Converts text between UTF-8, UTF-16 and UTF-32 in caller-supplied buffers. The source and target
 * cursors move only past whole code points, so a run can stop and be resumed. UTF-8 input is split
 * by utf8SequenceLength, checked by isLegalUtf8 and decoded by decodeUtf8 inside the shared
 * convertFromUtf8 loop, with one emit lambda per target. UTF-16 input has its own loop that pairs
 * surrogates and encodes UTF-8.
 */
#include "mirelo/foundation/ConvertUtf.h"

namespace mirelo {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kMaxBmp = 0xFFFF;
constexpr char32_t kMaxLegalUtf32 = 0x10FFFF;
constexpr char32_t kSurrogateHighStart = 0xD800;
constexpr char32_t kSurrogateHighEnd = 0xDBFF;
constexpr char32_t kSurrogateLowStart = 0xDC00;
constexpr char32_t kSurrogateLowEnd = 0xDFFF;

bool isSurrogate(char32_t ch) {
  return ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd;
}

// Decodes one sequence already checked by isLegalUtf8.
char32_t decodeUtf8(const unsigned char* bytes, int length) {
  // Masks are indexed by sequence length; e.g. E2 82 AC: 0xE2 & 0x0F = 0x2, then (0x2 << 6) | 0x02
  // = 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
  static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t ch = bytes[0] & kLeadMask[length];
  for (int i = 1; i < length; ++i) ch = (ch << 6) | (bytes[i] & 0x3F);
  return ch;
}

// Shared walk of the UTF-8 to UTF-16 and UTF-32 converters; emit writes one code point and reports
// whether it fitted.
template <typename Unit, typename Emit>
ConversionResult convertFromUtf8(const unsigned char** sourceCursor, const unsigned char* sourceEnd,
                                 Unit** targetCursor, Unit* targetEnd, ConversionFlags flags, Emit emit) {
  const unsigned char* source = *sourceCursor;
  Unit* target = *targetCursor;
  ConversionResult result = ConversionResult::Ok;
  while (source < sourceEnd) {
    const int length = utf8SequenceLength(*source);
    // Checked before isLegalUtf8, which reads length bytes; a sequence cut off by sourceEnd stops
    // the run with the cursor on its lead byte.
    if (length > sourceEnd - source) {
      result = ConversionResult::SourceExhausted;
      break;
    }
    if (!isLegalUtf8(source, length)) {
      result = ConversionResult::SourceIllegal;
      break;
    }
    char32_t ch = decodeUtf8(source, length);
    if (isSurrogate(ch) || ch > kMaxLegalUtf32) {
      if (flags == ConversionFlags::Strict) {
        result = ConversionResult::SourceIllegal;
        break;
      }
      ch = kReplacementCharacter;
    }
    // emit checks for room before writing, so on TargetExhausted nothing of this code point is
    // written and source still points at it.
    if (!emit(ch, target, targetEnd)) {
      result = ConversionResult::TargetExhausted;
      break;
    }
    source += length;
  }
  *sourceCursor = source;
  *targetCursor = target;
  return result;
}

}  // namespace

// Any byte below 0xC0, a stray continuation byte included, counts as length 1; isLegalUtf8 then
// rejects it.
int utf8SequenceLength(unsigned char first) {
  if (first < 0xC0) return 1;
  if (first < 0xE0) return 2;
  if (first < 0xF0) return 3;
  if (first < 0xF8) return 4;
  if (first < 0xFC) return 5;
  return 6;
}

bool isLegalUtf8(const unsigned char* bytes, int length) {
  // Lengths 5 and 6 come from leads 0xF8 and above, which are never legal.
  if (length < 1 || length > 4) return false;
  for (int i = 1; i < length; ++i) {
    if (bytes[i] < 0x80 || bytes[i] > 0xBF) return false;
  }
  const unsigned char first = bytes[0];
  if (length >= 2) {
    // Second-byte limits that rule out overlong forms, surrogates and values above U+10FFFF.
    const unsigned char second = bytes[1];
    if (first == 0xE0 && second < 0xA0) return false;
    if (first == 0xED && second > 0x9F) return false;
    if (first == 0xF0 && second < 0x90) return false;
    if (first == 0xF4 && second > 0x8F) return false;
  }
  // Catches lone continuation bytes (0x80 to 0xBF, given length 1) and the overlong leads 0xC0 and
  // 0xC1.
  if (first >= 0x80 && first < 0xC2) return false;
  // Leads 0xF5 to 0xF7 would start values above U+10FFFF.
  if (first > 0xF4) return false;
  return true;
}

bool isLegalUtf8String(const unsigned char** cursor, const unsigned char* end) {
  // An empty range returns true; the cursor moves only past sequences that passed.
  while (*cursor != end) {
    const int length = utf8SequenceLength(**cursor);
    if (length > end - *cursor || !isLegalUtf8(*cursor, length)) return false;
    *cursor += length;
  }
  return true;
}

ConversionResult convertUtf8ToUtf16(const unsigned char** sourceCursor, const unsigned char* sourceEnd,
                                    char16_t** targetCursor, char16_t* targetEnd, ConversionFlags flags) {
  return convertFromUtf8(sourceCursor, sourceEnd, targetCursor, targetEnd, flags,
                         [](char32_t ch, char16_t*& target, char16_t* end) {
                           if (ch <= kMaxBmp) {
                             if (target >= end) return false;
                             *target++ = static_cast<char16_t>(ch);
                             return true;
                           }
                           // Supplementary code points take a surrogate pair; e.g. U+1F600 less
                           // 0x10000 is 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 =
                           // 0xDE00.
                           if (end - target < 2) return false;
                           ch -= 0x10000;
                           *target++ = static_cast<char16_t>((ch >> 10) + kSurrogateHighStart);
                           *target++ = static_cast<char16_t>((ch & 0x3FF) + kSurrogateLowStart);
                           return true;
                         });
}

ConversionResult convertUtf8ToUtf32(const unsigned char** sourceCursor, const unsigned char* sourceEnd,
                                    char32_t** targetCursor, char32_t* targetEnd, ConversionFlags flags) {
  return convertFromUtf8(sourceCursor, sourceEnd, targetCursor, targetEnd, flags,
                         [](char32_t ch, char32_t*& target, char32_t* end) {
                           if (target >= end) return false;
                           *target++ = ch;
                           return true;
                         });
}

ConversionResult convertUtf16ToUtf8(const char16_t** sourceCursor, const char16_t* sourceEnd,
                                    unsigned char** targetCursor, unsigned char* targetEnd,
                                    ConversionFlags flags) {
  const char16_t* source = *sourceCursor;
  unsigned char* target = *targetCursor;
  ConversionResult result = ConversionResult::Ok;
  while (source < sourceEnd) {
    const char16_t* start = source;
    char32_t ch = *source++;
    if (ch >= kSurrogateHighStart && ch <= kSurrogateHighEnd) {
      // A high surrogate as the last unit may be completed by more input, so the cursor is put
      // back on it.
      if (source == sourceEnd) {
        source = start;
        result = ConversionResult::SourceExhausted;
        break;
      }
      // In lenient mode an unpaired high surrogate is kept as it stands and encoded below as three
      // bytes; the unit after it is left for the next round.
      const char32_t low = *source;
      if (low >= kSurrogateLowStart && low <= kSurrogateLowEnd) {
        // e.g. 0xD83D, 0xDE00: (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
        ch = ((ch - kSurrogateHighStart) << 10) + (low - kSurrogateLowStart) + 0x10000;
        ++source;
      } else if (flags == ConversionFlags::Strict) {
        source = start;
        result = ConversionResult::SourceIllegal;
        break;
      }
    } else if (flags == ConversionFlags::Strict && ch >= kSurrogateLowStart && ch <= kSurrogateLowEnd) {
      source = start;
      result = ConversionResult::SourceIllegal;
      break;
    }

    // Bytes needed: below 0x80 one, below 0x800 two, below 0x10000 three (lenient lone surrogates
    // included), else four.
    const int count = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
    if (count > targetEnd - target) {
      source = start;
      result = ConversionResult::TargetExhausted;
      break;
    }
    static constexpr unsigned char kFirstByteMark[] = {0, 0x00, 0xC0, 0xE0, 0xF0};
    // Fills the trailing bytes from the end, six bits each; e.g. 0x20AC gives AC, then 82, then
    // lead 0x02 | 0xE0 = 0xE2.
    for (int i = count - 1; i > 0; --i) {
      target[i] = static_cast<unsigned char>((ch & 0x3F) | 0x80);
      ch >>= 6;
    }
    target[0] = static_cast<unsigned char>(ch | kFirstByteMark[count]);
    target += count;
  }
  *sourceCursor = source;
  *targetCursor = target;
  return result;
}

}  // namespace mirelo
