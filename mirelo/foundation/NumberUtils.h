#pragma once

#include <cstdint>

namespace mirelo {

// Parses a decimal number the way sprite-sheet and console texts are written: at most 7 digits after
// the decimal point take part, and only the first 255 characters are read. Null gives 0. Values out of
// range come back as +-HUGE_VAL (or 0 for underflow), never undefined behaviour.
double stringToDouble(const char* text);

// Smallest power of two not below n: 1 -> 1, 5 -> 8, 1025 -> 2048. Zero and negative values give 0, and so
// does n above 2^30, whose next power of two does not fit a signed 32-bit result.
int32_t nextPowerOfTwo(int32_t n);

// True for 1, 2, 4, 8, ...; false for 0.
constexpr bool isPowerOfTwo(uint32_t n) {
  return n != 0 && (n & (n - 1)) == 0;
}

}  // namespace mirelo
