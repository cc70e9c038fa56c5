/*
 * Fills a render command that draws a whole texture atlas, and executes it by binding program,
 * texture and blend state through the state cache.
 */
#include "mirelo/render/BatchCommand.h"

#include "mirelo/render/GLProgram.h"
#include "mirelo/render/GLStateCache.h"

namespace mirelo {

namespace {
// One set of hooks at file scope serves every batch command; setAtlasHooks copies new ones over
// it.
BatchCommand::AtlasHooks atlasHooks;
}  // namespace

void BatchCommand::setAtlasHooks(const AtlasHooks& hooks) {
  atlasHooks = hooks;
}

BatchCommand::BatchCommand() {
  type_ = Type::BATCH_COMMAND;
}

void BatchCommand::init(float globalOrder, GLProgram* program, const BlendFunc& blendType,
                        TextureAtlas* textureAtlas, const Mat4& modelView, uint32_t flags) {
  RenderCommand::init(globalOrder, modelView, flags);
  // The texture name is taken once, at init. Without an atlas or hook it is 0.
  textureID_ = (textureAtlas && atlasHooks.textureName) ? atlasHooks.textureName(textureAtlas) : 0;
  shader_ = program;
  blendType_ = blendType;
  textureAtlas_ = textureAtlas;
  modelView_ = modelView;
}

// Program and uniforms first, then texture and blend state, then the draw.
void BatchCommand::execute() {
  if (shader_) {
    shader_->use();
    shader_->applyBuiltinUniformsFor(modelView_);
  }
  GLStateCache::bindTexture(textureID_);
  GLStateCache::setBlendFunc(blendType_.src, blendType_.dst);
  if (textureAtlas_ && atlasHooks.drawQuads) atlasHooks.drawQuads(textureAtlas_);
}

}  // namespace mirelo
