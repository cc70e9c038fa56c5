/*
 * Orders a render queue's groups before they are drawn, empties and measures them, and records the
 * cull and depth state on entry to a visit so that it can be put back at the end.
 */
#include "mirelo/render/RenderQueue.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/RenderCommand.h"

namespace mirelo {

void RenderQueue::sort() {
  // Largest depth first; the opaque 3D and zero-order groups are not sorted and keep the order
  // they were pushed in.
  auto& transparent = commands_[TRANSPARENT_3D];
  std::sort(transparent.begin(), transparent.end(),
            [](const RenderCommand* a, const RenderCommand* b) { return a->getDepth() > b->getDepth(); });
  auto byGlobalOrder = [](const RenderCommand* a, const RenderCommand* b) {
    return a->getGlobalOrder() < b->getGlobalOrder();
  };
  // std::sort is not stable: commands of equal global order may lose their push order.
  std::sort(commands_[GLOBALZ_NEG].begin(), commands_[GLOBALZ_NEG].end(), byGlobalOrder);
  std::sort(commands_[GLOBALZ_POS].begin(), commands_[GLOBALZ_POS].end(), byGlobalOrder);
}

void RenderQueue::clear() {
  for (auto& group : commands_) group.clear();
}

bool RenderQueue::empty() const {
  for (const auto& group : commands_) {
    if (!group.empty()) return false;
  }
  return true;
}

size_t RenderQueue::size() const {
  size_t total = 0;
  for (const auto& group : commands_) total += group.size();
  return total;
}

void RenderQueue::saveRenderState() {
  // Read from the GL itself, so that the state put back is whatever was in force on entry.
  isDepthEnabled_ = gl().isEnabled(GL_DEPTH_TEST) == GL_TRUE;
  isCullEnabled_ = gl().isEnabled(GL_CULL_FACE) == GL_TRUE;
  GLboolean depthWrite = GL_FALSE;
  gl().getBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
  isDepthWrite_ = depthWrite == GL_TRUE;
}

void RenderQueue::restoreRenderState() {
  if (isCullEnabled_) {
    gl().enable(GL_CULL_FACE);
  } else {
    gl().disable(GL_CULL_FACE);
  }
  if (isDepthEnabled_) {
    gl().enable(GL_DEPTH_TEST);
  } else {
    gl().disable(GL_DEPTH_TEST);
  }
  gl().depthMask(isDepthWrite_ ? GL_TRUE : GL_FALSE);
}

}  // namespace mirelo
