/*
 * Binds a primitive command's texture, blend function and program state, draws its primitive and
 * reports the draw to the renderer's hooks.
 */
#include "mirelo/render/PrimitiveCommand.h"

#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/Primitive.h"
#include "mirelo/render/RenderHooks.h"

namespace mirelo {

PrimitiveCommand::PrimitiveCommand() {
  type_ = Type::PRIMITIVE_COMMAND;
}

void PrimitiveCommand::init(float globalOrder, GLuint textureId, GLProgramState* programState,
                            const BlendFunc& blendType, Primitive* primitive, const Mat4& modelView,
                            uint32_t flags) {
  RenderCommand::init(globalOrder, modelView, flags);
  textureID_ = textureId;
  programState_ = programState;
  blendType_ = blendType;
  primitive_ = primitive;
  // RenderCommand::init uses the model-view only for a 3D depth; this copy is what the program
  // state is applied with at execute.
  modelView_ = modelView;
}

void PrimitiveCommand::execute() const {
  GLStateCache::bindTexture(textureID_);
  GLStateCache::setBlendFunc(blendType_.src, blendType_.dst);
  if (programState_) programState_->apply(modelView_);
  // Without a primitive the material is still applied, but nothing is drawn or counted.
  if (!primitive_) return;
  primitive_->draw();
  renderHooks().addDrawnBatchesAndVertices(1, primitive_->getCount());
}

}  // namespace mirelo
