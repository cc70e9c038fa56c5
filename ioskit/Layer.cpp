/*
 * Rounds the layer's bounds in points times its contents scale to the nearest whole pixel.
 */
#include "ioskit/Layer.h"

#include <cmath>

namespace ioskit {

int Layer::pixelWidth() const {
  return static_cast<int>(std::lround(bounds_.size.width * contentsScale_));
}
int Layer::pixelHeight() const {
  return static_cast<int>(std::lround(bounds_.size.height * contentsScale_));
}

}  // namespace ioskit
