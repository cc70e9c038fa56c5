#pragma once

#include <cstdint>

#include "mirelo/foundation/ColorRGB.h"
#include "mirelo/foundation/Mat4.h"

namespace mirelo {

// The kinds of light the lit programs take.
enum class LightType : int32_t { DIRECTIONAL = 0, POINT = 1, SPOT = 2, AMBIENT = 3 };

// What a mesh command reads of a light of the running scene when it sets a lit program's light uniforms.
class LightProtocol {
 public:
  virtual ~LightProtocol() = default;

  virtual LightType getLightType() const = 0;
  virtual bool isLightEnabled() const = 0;
  // Lights a mesh whose light mask shares a bit with it.
  virtual uint32_t getLightFlag() const = 0;
  virtual ColorRGB getLightColor() const = 0;
  // Scales the colour.
  virtual float getIntensity() const = 0;
  // Where the light stands: its translation places point and spot lights, and its third column, negated,
  // is the direction in which directional and spot lights shine.
  virtual Mat4 getLightWorldTransform() const = 0;
  // Point and spot lights: how far they reach.
  virtual float getRange() const = 0;
  // Spot lights: the cosines of the half-angles of the full-strength cone and of the cone beyond which
  // nothing is lit.
  virtual float getInnerAngleCos() const = 0;
  virtual float getOuterAngleCos() const = 0;
};

}  // namespace mirelo
