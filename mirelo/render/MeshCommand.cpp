#include "mirelo/render/MeshCommand.h"

#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/GLProgram.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/RenderHooks.h"

namespace mirelo {

namespace {

void setCap(GLenum cap, bool enabled) {
  if (enabled) {
    gl().enable(cap);
  } else {
    gl().disable(cap);
  }
}

}  // namespace

MeshCommand::MeshCommand() {
  type_ = Type::MESH_COMMAND;
}

MeshCommand::~MeshCommand() {
  releaseVAO();
}

void MeshCommand::init(float globalOrder, GLuint textureId, GLProgramState* programState,
                       const BlendFunc& blendType, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
                       GLenum indexFormat, GLsizei indexCount, const Mat4& modelView, uint32_t flags) {
  RenderCommand::init(globalOrder, modelView, flags);
  if (vertexBuffer != vertexBuffer_ || indexBuffer != indexBuffer_ || programState != programState_)
    releaseVAO();
  textureID_ = textureId;
  programState_ = programState;
  blendType_ = blendType;
  vertexBuffer_ = vertexBuffer;
  indexBuffer_ = indexBuffer;
  primitive_ = primitive;
  indexFormat_ = indexFormat;
  indexCount_ = indexCount;
  modelView_ = modelView;
}

void MeshCommand::releaseVAO() {
  if (vao_) {
    gl().deleteVertexArraysOES(1, &vao_);
    vao_ = 0;
    GLStateCache::bindVertexArray(0);
  }
}

void MeshCommand::buildVAO() {
  releaseVAO();
  if (!programState_) return;
  gl().genVertexArraysOES(1, &vao_);
  GLStateCache::bindVertexArray(vao_);
  gl().bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  const uint32_t flags = programState_->getVertexAttribsFlags();
  for (GLuint i = 0; flags >> i; ++i) {
    if ((flags >> i) & 1u) gl().enableVertexAttribArray(i);
  }
  programState_->applyAttributes(false);
  gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  GLStateCache::bindVertexArray(0);
  gl().bindBuffer(GL_ARRAY_BUFFER, 0);
  gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::applyRenderState() {
  savedCullFaceEnabled_ = gl().isEnabled(GL_CULL_FACE) == GL_TRUE;
  savedDepthTestEnabled_ = gl().isEnabled(GL_DEPTH_TEST) == GL_TRUE;
  GLboolean depthWrite = GL_FALSE;
  gl().getBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
  savedDepthWriteEnabled_ = depthWrite == GL_TRUE;
  GLint face = GL_BACK;
  gl().getIntegerv(GL_CULL_FACE_MODE, &face);
  savedCullFace_ = static_cast<GLenum>(face);

  if (cullFaceEnabled_ != savedCullFaceEnabled_) setCap(GL_CULL_FACE, cullFaceEnabled_);
  if (cullFace_ != savedCullFace_) gl().cullFace(cullFace_);
  if (depthTestEnabled_ != savedDepthTestEnabled_) setCap(GL_DEPTH_TEST, depthTestEnabled_);
  if (depthWriteEnabled_ != savedDepthWriteEnabled_) gl().depthMask(depthWriteEnabled_ ? GL_TRUE : GL_FALSE);
}

void MeshCommand::restoreRenderState() {
  if (cullFaceEnabled_ != savedCullFaceEnabled_) setCap(GL_CULL_FACE, savedCullFaceEnabled_);
  if (cullFace_ != savedCullFace_) gl().cullFace(savedCullFace_);
  if (depthTestEnabled_ != savedDepthTestEnabled_) setCap(GL_DEPTH_TEST, savedDepthTestEnabled_);
  if (depthWriteEnabled_ != savedDepthWriteEnabled_)
    gl().depthMask(savedDepthWriteEnabled_ ? GL_TRUE : GL_FALSE);
}

void MeshCommand::applyColorAndPalette() {
  if (!programState_) return;
  programState_->setUniformVec4("u_color", displayColor_);
  if (matrixPalette_) {
    const Vec4* palette = matrixPalette_;
    const int size = matrixPaletteSize_;
    programState_->setUniformCallback("u_matrixPalette", [palette, size](GLProgram*, Uniform* uniform) {
      gl().uniform4fv(uniform->location, size, reinterpret_cast<const GLfloat*>(palette));
    });
  }
}

void MeshCommand::preBatchDraw() {
  GLStateCache::bindTexture(textureID_);
  GLStateCache::setBlendFunc(blendType_.src, blendType_.dst);
  if (renderHooks().supportsShareableVAO() && vao_ == 0) buildVAO();
  if (vao_) {
    GLStateCache::bindVertexArray(vao_);
  } else {
    gl().bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    if (programState_) programState_->applyAttributes();
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  }
}

void MeshCommand::batchDraw() {
  applyRenderState();
  applyColorAndPalette();
  if (programState_) {
    programState_->applyProgram(modelView_);
    programState_->applyUniforms();
  }
  gl().drawElements(primitive_, indexCount_, indexFormat_, nullptr);
  renderHooks().addDrawnBatchesAndVertices(1, indexCount_);
}

void MeshCommand::postBatchDraw() {
  restoreRenderState();
  if (vao_) {
    GLStateCache::bindVertexArray(0);
  } else {
    gl().bindBuffer(GL_ARRAY_BUFFER, 0);
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
}

void MeshCommand::execute() {
  GLStateCache::bindTexture(textureID_);
  GLStateCache::setBlendFunc(blendType_.src, blendType_.dst);
  gl().bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  applyRenderState();
  applyColorAndPalette();
  if (programState_) programState_->apply(modelView_);
  gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  gl().drawElements(primitive_, indexCount_, indexFormat_, nullptr);
  renderHooks().addDrawnBatchesAndVertices(1, indexCount_);
  restoreRenderState();
  gl().bindBuffer(GL_ARRAY_BUFFER, 0);
  gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

}  // namespace mirelo
