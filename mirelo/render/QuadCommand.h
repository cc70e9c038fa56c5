#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "mirelo/render/BlendFunc.h"
#include "mirelo/render/RenderCommand.h"
#include "mirelo/render/TexturedVertex.h"

namespace mirelo {

class GLProgramState;

// Quads drawn with one texture, blend function and program state. Consecutive quad commands with the same
// non-zero material id are merged by the renderer into one draw call.
class QuadCommand : public RenderCommand {
 public:
  QuadCommand();

  void init(float globalOrder, GLuint textureId, GLProgramState* programState, const BlendFunc& blendFunc,
            const TexturedQuad* quads, int64_t quadCount, const Mat4& modelView, uint32_t flags);

  // Texture on unit 0, blend function, then the program state with this command's model-view.
  void useMaterial() const;

  uint32_t getMaterialID() const { return materialID_; }
  GLuint getTextureID() const { return textureID_; }
  GLProgramState* getGLProgramState() const { return programState_; }
  const BlendFunc& getBlendType() const { return blendType_; }
  const TexturedQuad* getQuads() const { return quads_; }
  int64_t getQuadCount() const { return quadCount_; }
  const Mat4& getModelView() const { return modelView_; }

 protected:
  void computeMaterialId();

  uint32_t materialID_ = 0;
  GLuint textureID_ = 0;
  GLProgramState* programState_ = nullptr;  // not retained
  BlendFunc blendType_;
  const TexturedQuad* quads_ = nullptr;  // not owned
  int64_t quadCount_ = 0;
  Mat4 modelView_;
};

}  // namespace mirelo
