#pragma once

#include "mirelo/render/LightProtocol.h"
#include "mirelo/scene/Node.h"

namespace mirelo {

class Scene;

// A light of a 3D scene. While it is in a running scene's tree, the scene lists it, and meshes drawn with a
// lit program and a light mask matching its flag take it into their lighting. Its colour is the node's
// colour. The game makes none.
class Light : public Node, public LightProtocol {
 public:
  // Enabled, white, intensity 1, flag 1; a range of 1 and a spot cone of half-angle 0 until set.
  static Light* create(LightType type);

  void onEnter() override;
  void onExit() override;

  LightType getLightType() const override { return type_; }
  bool isLightEnabled() const override { return enabled_; }
  void setLightEnabled(bool enabled) { enabled_ = enabled; }
  uint32_t getLightFlag() const override { return flag_; }
  void setLightFlag(uint32_t flag) { flag_ = flag; }
  ColorRGB getLightColor() const override { return getColor(); }
  float getIntensity() const override { return intensity_; }
  void setIntensity(float intensity) { intensity_ = intensity; }
  Mat4 getLightWorldTransform() const override { return getNodeToWorldTransform(); }
  float getRange() const override { return range_; }
  void setRange(float range) { range_ = range; }
  float getInnerAngleCos() const override { return innerAngleCos_; }
  float getOuterAngleCos() const override { return outerAngleCos_; }
  // Half-angles of the spot cone, in radians.
  void setInnerAngle(float radians);
  void setOuterAngle(float radians);

 protected:
  explicit Light(LightType type) : type_(type) {}
  ~Light() override;

 private:
  // Leaves the list of the scene it is in, if any, and joins the given one's (null: none).
  void setScene(Scene* scene);

  LightType type_;
  bool enabled_ = true;
  uint32_t flag_ = 1;
  float intensity_ = 1;
  float range_ = 1;
  float innerAngleCos_ = 1;
  float outerAngleCos_ = 1;
  Scene* scene_ = nullptr;  // the scene whose list holds this light

  friend class Scene;
};

}  // namespace mirelo
