/*
 * Fills a triangles draw command and binds its material. init copies the triangles and the
 * model-view on every call. useMaterial binds the texture and blend through the state cache, then
 * applies the program state with the command's model-view.
 */
#include "mirelo/render/TrianglesCommand.h"

#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/GLStateCache.h"

namespace mirelo {

uint32_t computeMaterialHash(GLProgramState* programState, GLuint textureId, const BlendFunc& blend);

TrianglesCommand::TrianglesCommand() {
  type_ = Type::TRIANGLES_COMMAND;
}

void TrianglesCommand::init(float globalOrder, GLuint textureId, GLProgramState* programState,
                            const BlendFunc& blendType, const Triangles& triangles, const Mat4& modelView,
                            uint32_t flags) {
  RenderCommand::init(globalOrder, modelView, flags);
  triangles_ = triangles;
  modelView_ = modelView;
  // Hashing happens only when the texture, blend or program state differs, so a command reused
  // each frame with the same material keeps its id without recomputing it.
  if (textureID_ != textureId || blendType_ != blendType || programState_ != programState) {
    textureID_ = textureId;
    blendType_ = blendType;
    programState_ = programState;
    computeMaterialId();
  }
}

void TrianglesCommand::computeMaterialId() {
  materialID_ = computeMaterialHash(programState_, textureID_, blendType_);
}

void TrianglesCommand::useMaterial() const {
  GLStateCache::bindTexture(textureID_);
  GLStateCache::setBlendFunc(blendType_.src, blendType_.dst);
  if (programState_) programState_->apply(modelView_);
}

}  // namespace mirelo
