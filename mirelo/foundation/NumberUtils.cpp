#include "mirelo/foundation/NumberUtils.h"

#include <cstdlib>
#include <cstring>

namespace mirelo {

double stringToDouble(const char* text) {
  if (text == nullptr) return 0.0;
  // The copy is bounded so that it is always terminated inside the buffer, whatever the text's length.
  constexpr size_t kBufferSize = 256;
  char buffer[kBufferSize];
  const size_t length = strnlen(text, kBufferSize - 1);
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';

  // Keeping at most 7 digits after the point makes "0.123456789" read as 0.1234567.
  constexpr size_t kCutAfterPoint = 8;
  if (const char* point = std::strchr(buffer, '.')) {
    const size_t cut = static_cast<size_t>(point - buffer) + kCutAfterPoint;
    if (cut <= kBufferSize - 1) buffer[cut] = '\0';
  }
  // strtod is atof with defined behaviour when the value does not fit a double.
  return std::strtod(buffer, nullptr);
}

int32_t nextPowerOfTwo(int32_t n) {
  constexpr int32_t kLargestPowerOfTwo = int32_t{1} << 30;
  if (n <= 0 || n > kLargestPowerOfTwo) return 0;
  uint32_t x = static_cast<uint32_t>(n) - 1;
  x |= x >> 1;
  x |= x >> 2;
  x |= x >> 4;
  x |= x >> 8;
  x |= x >> 16;
  return static_cast<int32_t>(x + 1);
}

}  // namespace mirelo
