#pragma once

#include <cstdint>

#include "mirelo/foundation/Mat4.h"

namespace mirelo {

// What a node hands to the renderer from its draw: what to draw and where it stands in the frame's order.
// Commands are owned by their nodes; the renderer keeps pointers until its next render.
class RenderCommand {
 public:
  enum class Type : int32_t {
    UNKNOWN_COMMAND = 0,
    QUAD_COMMAND = 1,
    CUSTOM_COMMAND = 2,
    BATCH_COMMAND = 3,
    GROUP_COMMAND = 4,
    MESH_COMMAND = 5,
    PRIMITIVE_COMMAND = 6,
    TRIANGLES_COMMAND = 7,
  };

  // The node flag that marks a node drawn as 3D.
  static constexpr uint32_t kFlagRenderAs3D = 8;

  virtual ~RenderCommand() = default;

  // Sets the global order; a node drawn as 3D (flag bit 8) takes its depth from the camera being visited.
  // (Inline: every drawn node calls it every frame, and nearly all are 2D.)
  void init(float globalOrder, const Mat4& modelViewTransform, uint32_t flags) {
    globalOrder_ = globalOrder;
    if (flags & kFlagRenderAs3D) {
      initAs3D(modelViewTransform);
    } else {
      is3D_ = false;
      depth_ = 0.0f;
    }
  }

  Type getType() const { return type_; }
  float getGlobalOrder() const { return globalOrder_; }
  bool isTransparent() const { return isTransparent_; }
  void setTransparent(bool transparent) { isTransparent_ = transparent; }
  bool isSkipBatching() const { return skipBatching_; }
  void setSkipBatching(bool skip) { skipBatching_ = skip; }
  bool is3D() const { return is3D_; }
  void set3D(bool value) { is3D_ = value; }
  float getDepth() const { return depth_; }

 protected:
  RenderCommand() = default;

  void initAs3D(const Mat4& modelViewTransform);

  Type type_ = Type::UNKNOWN_COMMAND;
  float globalOrder_ = 0.0f;
  bool isTransparent_ = true;
  bool skipBatching_ = false;
  bool is3D_ = false;
  float depth_ = 0.0f;
};

}  // namespace mirelo
