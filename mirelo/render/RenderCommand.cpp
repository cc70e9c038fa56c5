#include "mirelo/render/RenderCommand.h"

#include "mirelo/render/RenderHooks.h"

namespace mirelo {

void RenderCommand::init(float globalOrder, const Mat4& modelViewTransform, uint32_t flags) {
  globalOrder_ = globalOrder;
  if (flags & kFlagRenderAs3D) {
    // Outside a camera pass the depth is left as it was.
    float depth = 0.0f;
    if (renderHooks().visitingCameraDepth(modelViewTransform, &depth)) depth_ = depth;
    is3D_ = true;
  } else {
    is3D_ = false;
    depth_ = 0.0f;
  }
}

}  // namespace mirelo
