#include "mirelo/render/RenderCommand.h"

#include "mirelo/render/RenderHooks.h"

namespace mirelo {

void RenderCommand::initAs3D(const Mat4& modelViewTransform) {
  // Outside a camera pass the depth is left as it was.
  float depth = 0.0f;
  if (renderHooks().visitingCameraDepth(modelViewTransform, &depth)) depth_ = depth;
  is3D_ = true;
}

}  // namespace mirelo
