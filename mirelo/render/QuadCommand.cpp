/*
 * Gives quad commands a material id, an xxHash of program, texture and blend factors, so that the
 * renderer can merge neighbours of the same material into one draw, and applies that material
 * before their quads are drawn.
 */
#include "mirelo/render/QuadCommand.h"

#include <xxhash.h>

#include <cstring>

#include "mirelo/render/GLProgram.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/GLStateCache.h"

namespace mirelo {

// A null program state, or one without a GL program, hashes as program name 0.
uint32_t computeMaterialHash(GLProgramState* programState, GLuint textureId, const BlendFunc& blend) {
  // A state carrying uniform values may differ from its neighbours in ways the hash cannot see: never merge.
  if (programState && programState->getUniformCount() > 0) return 0;
  const uint32_t program =
      (programState && programState->getGLProgram()) ? programState->getGLProgram()->getProgram() : 0;
  const uint32_t words[4] = {program, textureId, blend.src, blend.dst};
  unsigned char bytes[16];
  // Low byte first, so that equal materials hash alike on any host: word 0x0102 becomes the bytes
  // 02 01 00 00.
  for (int i = 0; i < 4; ++i) {  // little-endian whatever the host
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<unsigned char>(words[i] >> (8 * b));
  }
  return XXH32(bytes, sizeof(bytes), 0);
}

QuadCommand::QuadCommand() {
  type_ = Type::QUAD_COMMAND;
}

void QuadCommand::init(float globalOrder, GLuint textureId, GLProgramState* programState,
                       const BlendFunc& blendFunc, const TexturedQuad* quads, int64_t quadCount,
                       const Mat4& modelView, uint32_t flags) {
  RenderCommand::init(globalOrder, modelView, flags);
  quads_ = quads;
  quadCount_ = quadCount;
  modelView_ = modelView;
  // The hash is recomputed only when texture, blend or program state differ from the last init, so
  // a command re-initialised with the same material each frame keeps its id.
  if (textureID_ != textureId || blendType_ != blendFunc || programState_ != programState) {
    textureID_ = textureId;
    blendType_ = blendFunc;
    programState_ = programState;
    computeMaterialId();
  }
}

void QuadCommand::computeMaterialId() {
  materialID_ = computeMaterialHash(programState_, textureID_, blendType_);
}

void QuadCommand::useMaterial() const {
  GLStateCache::bindTexture(textureID_);
  GLStateCache::setBlendFunc(blendType_.src, blendType_.dst);
  if (programState_) programState_->apply(modelView_);
}

}  // namespace mirelo
