#include "mirelo/render/RenderCommand.h"

#include "mirelo/scene/Camera.h"

namespace mirelo {

namespace {
const Camera* visitingCamera = nullptr;
}  // namespace

void RenderCommand::setVisitingCamera(const Camera* camera) {
  visitingCamera = camera;
}
const Camera* RenderCommand::getVisitingCamera() {
  return visitingCamera;
}

void RenderCommand::init(float globalOrder, const Mat4& modelViewTransform, uint32_t flags) {
  globalOrder_ = globalOrder;
  if (flags & kFlagRenderAs3D) {
    if (visitingCamera) depth_ = visitingCamera->viewDepthOf(modelViewTransform);
    is3D_ = true;
  } else {
    is3D_ = false;
    depth_ = 0.0f;
  }
}

}  // namespace mirelo
