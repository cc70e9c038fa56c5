/*
 * Builds an opaque colour by copying the three colour bytes of a ColorRGBA.
 */
#include "mirelo/foundation/ColorRGB.h"

#include "mirelo/foundation/ColorRGBA.h"

namespace mirelo {

ColorRGB::ColorRGB(const ColorRGBA& c) : r(c.r), g(c.g), b(c.b) {}

}  // namespace mirelo
