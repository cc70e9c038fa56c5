/*
 * Turns the director's window size and projection into a camera projection, and lazily derives
 * view and view-projection matrices from the node's world transform. getViewMatrix re-inverts only
 * when that transform has changed, and then marks the view-projection and frustum dirty;
 * getViewProjectionMatrix calls it first so that flag is current. The camera lists itself in one
 * scene's camera list while it is entered.
 */
#include "mirelo/scene/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "mirelo/foundation/Quaternion.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Scene.h"

namespace mirelo {

namespace {
constexpr float kDegreesPerRadian = 57.29578f;
}

Camera::~Camera() {
  // Leaves the scene's camera list so that list never holds a destroyed camera.
  setScene(nullptr);
}

Camera* Camera::create() {
  auto* camera = new (std::nothrow) Camera();
  if (camera == nullptr) return nullptr;
  camera->initDefault();
  camera->autorelease();
  // depth_ starts at -1, so this always stores 0; with no scene yet, nothing is marked.
  camera->setDepth(0);
  return camera;
}

bool Camera::initDefault() {
  const Size size = director_->getWinSize();
  const float w = size.width;
  const float h = size.height;
  switch (director_->getProjection()) {
    case Director::Projection::_3D: {
      const float zeye = director_->getZEye();
      fieldOfView_ = 60;
      aspectRatio_ = w / h;
      nearPlane_ = 10;
      // The far plane reaches h/2 beyond the z=0 plane: zeye 500 and h 640 give 820.
      farPlane_ = zeye + h / 2.0f;
      Mat4::createPerspective(fieldOfView_, aspectRatio_, nearPlane_, farPlane_, &projection_);
      viewProjectionDirty_ = true;
      frustumDirty_ = true;
      // Position comes first because lookAt reads it to get the view direction.
      setPosition3D(Vec3(w / 2.0f, h / 2.0f, zeye));
      lookAt(Vec3(w / 2.0f, h / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
      break;
    }
    case Director::Projection::_2D:
      zoomX_ = w;
      zoomY_ = h;
      nearPlane_ = -1024;
      farPlane_ = 1024;
      Mat4::createOrthographicOffCenter(0, w, 0, h, nearPlane_, farPlane_, &projection_);
      viewProjectionDirty_ = true;
      frustumDirty_ = true;
      setPosition3D(Vec3(0, 0, 0));
      setRotation3D(Vec3(0, 0, 0));
      break;
    // Any other projection leaves the camera's values as they were, and init still reports
    // success.
    default:
      break;
  }
  return true;
}

void Camera::lookAt(const Vec3& target, const Vec3& up) {
  Vec3 upv = up;
  upv.normalize();
  Vec3 zaxis;
  // Points from the target to the eye, so the camera looks down its negative z axis.
  Vec3::subtract(getPosition3D(), target, &zaxis);
  zaxis.normalize();
  Vec3 xaxis;
  Vec3::cross(upv, zaxis, &xaxis);
  xaxis.normalize();
  Vec3 yaxis;
  Vec3::cross(zaxis, xaxis, &yaxis);
  yaxis.normalize();

  Mat4 rotation;
  rotation.m[0] = xaxis.x;
  rotation.m[1] = xaxis.y;
  rotation.m[2] = xaxis.z;
  rotation.m[3] = 0;
  rotation.m[4] = yaxis.x;
  rotation.m[5] = yaxis.y;
  rotation.m[6] = yaxis.z;
  rotation.m[7] = 0;
  rotation.m[8] = zaxis.x;
  rotation.m[9] = zaxis.y;
  rotation.m[10] = zaxis.z;
  rotation.m[11] = 0;

  Quaternion q;
  Quaternion::createFromRotationMatrix(rotation, &q);
  const float ax = std::atan2(2.f * (q.w * q.x + q.y * q.z), 1.f - 2.f * (q.x * q.x + q.y * q.y));
  // Clamped because rounding can push the sine past ±1, where asin returns NaN.
  const float ay = std::asin(std::clamp(2.f * (q.w * q.y - q.z * q.x), -1.f, 1.f));
  const float az = std::atan2(2.f * (q.w * q.z + q.x * q.y), 1.f - 2.f * (q.z * q.z + q.y * q.y));
  setRotation3D(Vec3(ax * kDegreesPerRadian, ay * kDegreesPerRadian, -az * kDegreesPerRadian));
}

const Mat4& Camera::getViewMatrix() const {
  const Mat4 viewInv = getNodeToWorldTransform();
  // Bytewise comparison: any change in the world transform recomputes the inverse.
  if (std::memcmp(viewInv.m, viewInv_.m, sizeof viewInv.m) != 0) {
    viewProjectionDirty_ = true;
    frustumDirty_ = true;
    viewInv_ = viewInv;
    view_ = viewInv.getInversed();
  }
  return view_;
}

const Mat4& Camera::getViewProjectionMatrix() const {
  getViewMatrix();
  if (viewProjectionDirty_) {
    viewProjectionDirty_ = false;
    // Projection times view: points are taken into view space first.
    viewProjection_ = projection_ * view_;
  }
  return viewProjection_;
}

float Camera::viewDepthOf(const Mat4& transform) const {
  const Mat4 view = getNodeToWorldTransform().getInversed();
  const float* v = view.m;
  const float* t = transform.m;
  // Applies the view's z row to the transform's translation and negates it. For an unrotated
  // camera at the origin, a point at z -5 gives 5.
  return -(v[2] * t[12] + v[6] * t[13] + v[10] * t[14] + v[14]);
}

void Camera::setDepth(int32_t depth) {
  // An unchanged depth skips re-sorting the scene's cameras.
  if (depth_ == depth) return;
  depth_ = depth;
  if (scene_ != nullptr) scene_->markCameraOrderDirty();
}

void Camera::setScene(Scene* scene) {
  if (scene_ == scene) return;
  if (scene_ != nullptr) {
    auto& cameras = scene_->cameras_;
    auto it = std::find(cameras.begin(), cameras.end(), this);
    if (it != cameras.end()) cameras.erase(it);
    scene_ = nullptr;
  }
  if (scene != nullptr) {
    scene_ = scene;
    auto& cameras = scene->cameras_;
    // Keeps the camera from being listed twice.
    if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
      cameras.push_back(this);
      scene->markCameraOrderDirty();
    }
  }
}

void Camera::onEnter() {
  if (scene_ == nullptr) {
    // Registers with the scene the node sits in when none was set explicitly.
    if (Scene* scene = getScene()) setScene(scene);
  }
  Node::onEnter();
}

void Camera::onExit() {
  setScene(nullptr);
  Node::onExit();
}

}  // namespace mirelo
