#include "mirelo/foundation/Base64.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace mirelo {
namespace {

// Value of a base64 symbol, or -1 for a byte outside the alphabet.
int symbolValue(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

int base64Decode(const unsigned char* text, unsigned int length, unsigned char* output,
                 unsigned int* outputLength) {
  unsigned int written = 0;
  uint32_t group = 0;
  int pending = 0;
  bool closed = false;
  int errors = 0;
  for (unsigned int i = 0; i < length; ++i) {
    if (text[i] == '=') {
      closed = true;
      break;
    }
    const int value = symbolValue(text[i]);
    if (value < 0) continue;
    group = (group << 6) | static_cast<uint32_t>(value);
    if (++pending == 4) {
      output[written++] = static_cast<unsigned char>(group >> 16);
      output[written++] = static_cast<unsigned char>(group >> 8);
      output[written++] = static_cast<unsigned char>(group);
      group = 0;
      pending = 0;
    }
  }
  if (closed) {
    if (pending == 3) {
      // 18 bits: two whole bytes and two padding bits.
      output[written++] = static_cast<unsigned char>(group >> 10);
      output[written++] = static_cast<unsigned char>(group >> 2);
    } else if (pending == 2) {
      // 12 bits: one whole byte and four padding bits.
      output[written++] = static_cast<unsigned char>(group >> 4);
    } else if (pending == 1) {
      std::fputs("base64Decode: encoding incomplete: at least 2 bits missing", stderr);
      errors = 1;
    }
  }
  if (outputLength != nullptr) *outputLength = written;
  return errors;
}

int base64DecodeAlloc(const unsigned char* text, unsigned int length, unsigned char** out) {
  // Sized in integers: a float loses units for long inputs and would undersize the buffer.
  const size_t size = static_cast<size_t>(length) * 3 / 4 + 1;
  *out = nullptr;
  if (size > static_cast<size_t>(INT32_MAX)) return 0;  // the length would not fit the result
  *out = static_cast<unsigned char*>(std::malloc(size));
  if (*out == nullptr) return 0;
  unsigned int decoded = 0;
  if (base64Decode(text, length, *out, &decoded) != 0) {
    std::fputs("Base64Utils: error decoding", stdout);
    std::free(*out);
    *out = nullptr;
    return 0;
  }
  return static_cast<int>(decoded);
}

}  // namespace mirelo
