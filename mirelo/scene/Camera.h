#pragma once

#include <cstdint>

#include "mirelo/foundation/Frustum.h"
#include "mirelo/foundation/Mat4.h"
#include "mirelo/foundation/Vec3.h"
#include "mirelo/scene/Node.h"

namespace mirelo {

class Scene;

// A node that holds a projection and a view. Its scene renders the tree once for every visible
// camera registered with it, drawing only the nodes whose camera mask shares a bit with the
// camera's flag. A camera is registered with its scene while it is entered.
class Camera : public Node {
 public:
  // Initialised for the director's projection, depth 0; autoreleased.
  static Camera* create();

  // Sets the projection and position for the director's window size and projection setting.
  bool initDefault();

  virtual void lookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

  void onEnter() override;
  void onExit() override;

  const Mat4& getProjectionMatrix() const { return projection_; }
  const Mat4& getViewMatrix() const;
  const Mat4& getViewProjectionMatrix() const;
  // Depth of a transform's translation in this camera's view (used for nodes drawn as 3D).
  float viewDepthOf(const Mat4& transform) const;

  // Kept for visibility tests; marked dirty whenever the projection or the view changes.
  const Frustum& getFrustum() const { return frustum_; }
  bool isFrustumDirty() const { return frustumDirty_; }

  uint16_t getCameraFlag() const { return cameraFlag_; }
  void setCameraFlag(uint16_t flag) { cameraFlag_ = flag; }

  int32_t getDepth() const { return depth_; }
  void setDepth(int32_t depth);

  float getFieldOfView() const { return fieldOfView_; }
  float getAspectRatio() const { return aspectRatio_; }
  float getZoomX() const { return zoomX_; }
  float getZoomY() const { return zoomY_; }
  float getNearPlane() const { return nearPlane_; }
  float getFarPlane() const { return farPlane_; }

  Scene* getOwnerScene() const { return scene_; }
  void setScene(Scene* scene);

 protected:
  friend class Scene;

  Camera() = default;
  ~Camera() override;

  Scene* scene_ = nullptr;
  Mat4 projection_;
  mutable Mat4 view_;
  mutable Mat4 viewInv_;
  mutable Mat4 viewProjection_;
  float fieldOfView_ = 0;
  float zoomX_ = 0;
  float zoomY_ = 0;
  float aspectRatio_ = 0;
  float nearPlane_ = 0;
  float farPlane_ = 0;
  mutable bool viewProjectionDirty_ = true;
  uint16_t cameraFlag_ = 1;
  Frustum frustum_;
  mutable bool frustumDirty_ = true;
  int32_t depth_ = -1;
};

}  // namespace mirelo
