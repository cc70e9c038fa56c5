#pragma once

#include <cstdint>

namespace mirelo {

// Outcome of one UTF conversion run. On any result but Ok both cursors are left at the start of the
// sequence concerned, so the caller can tell where the input stopped.
enum class ConversionResult {
  Ok = 0,
  SourceExhausted = 1,  // the input ends inside a sequence
  TargetExhausted = 2,  // no room left for the next code point
  SourceIllegal = 3,    // ill-formed input
};

// Strict rejects surrogate code points and unpaired surrogates; lenient replaces or passes them through.
enum class ConversionFlags {
  Strict = 0,
  Lenient = 1,
};

// Number of bytes of the UTF-8 sequence that begins with this byte, from 1 to 6.
int utf8SequenceLength(unsigned char first);

// Whether the length bytes at bytes form one well-formed UTF-8 sequence (length 1 to 4).
bool isLegalUtf8(const unsigned char* bytes, int length);

// Walks the sequences from cursor to end. On an ill-formed sequence, or one that runs past end, returns
// false with cursor left at that sequence.
bool isLegalUtf8String(const unsigned char** cursor, const unsigned char* end);

ConversionResult convertUtf8ToUtf16(const unsigned char** sourceCursor, const unsigned char* sourceEnd,
                                    char16_t** targetCursor, char16_t* targetEnd, ConversionFlags flags);
ConversionResult convertUtf8ToUtf32(const unsigned char** sourceCursor, const unsigned char* sourceEnd,
                                    char32_t** targetCursor, char32_t* targetEnd, ConversionFlags flags);
ConversionResult convertUtf16ToUtf8(const char16_t** sourceCursor, const char16_t* sourceEnd,
                                    unsigned char** targetCursor, unsigned char* targetEnd,
                                    ConversionFlags flags);

}  // namespace mirelo
