#include "mirelo/foundation/ColorRGBA.h"

#include <climits>

namespace mirelo {

namespace {

// The low byte of the channel times 255 truncated to an integer. Converting a float outside the int range
// (or NaN) to int is undefined behaviour, so such values take the result the processor's own conversion
// gives them (the "integer indefinite" 0x80000000, whose low byte is 0) without relying on it.
uint8_t channelByte(float f) {
  const double scaled = f * 255.0;
  if (!(scaled > static_cast<double>(INT_MIN) - 1.0 && scaled < static_cast<double>(INT_MAX) + 1.0)) {
    return 0;
  }
  return static_cast<uint8_t>(static_cast<int>(scaled));
}

}  // namespace

ColorRGBA::ColorRGBA(const ColorRGBAF& c)
    : r(channelByte(c.r)), g(channelByte(c.g)), b(channelByte(c.b)), a(channelByte(c.a)) {}

}  // namespace mirelo
