#pragma once

#include <GLES2/gl2.h>

#include "mirelo/render/BlendFunc.h"
#include "mirelo/render/RenderCommand.h"

namespace mirelo {

class GLProgramState;
class Primitive;

// One primitive drawn with its own texture, blend function and program state.
class PrimitiveCommand : public RenderCommand {
 public:
  PrimitiveCommand();

  void init(float globalOrder, GLuint textureId, GLProgramState* programState, const BlendFunc& blendType,
            Primitive* primitive, const Mat4& modelView, uint32_t flags);
  void execute() const;

 protected:
  GLuint textureID_ = 0;
  GLProgramState* programState_ = nullptr;  // not retained
  BlendFunc blendType_;
  Primitive* primitive_ = nullptr;  // not owned
  Mat4 modelView_;
};

}  // namespace mirelo
