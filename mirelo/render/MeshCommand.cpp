/*
 * Draws one indexed mesh with a shared program state. It draws either alone through execute, or
 * batched through preBatchDraw, batchDraw and postBatchDraw in that order. Around each draw, cull
 * and depth settings are read from GL, changed where the command differs and put back afterwards.
 * Where shareable vertex-array objects are supported, the batched path records buffers and
 * attribute pointers once and reuses them until init changes them. Lights matching the light mask
 * are gathered into shared uniform arrays and sent after the state's own uniforms.
 */
#include "mirelo/render/MeshCommand.h"

#include <algorithm>
#include <vector>

#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/GLProgram.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/LightProtocol.h"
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

// The light uniforms, one array each, sized for the light counts the lit programs were compiled for.
struct LightUniforms {
  std::vector<Vec3> dirColors, dirDirections;
  std::vector<Vec3> pointColors, pointPositions;
  std::vector<float> pointRangeInverses;
  std::vector<Vec3> spotColors, spotPositions, spotDirections;
  std::vector<float> spotInnerAngleCos, spotOuterAngleCos, spotRangeInverses;

  // Every array zeroed at the sizes given, so that lights of an earlier draw do not linger.
  void reset(int dirs, int points, int spots) {
    const auto n = [](int count) { return static_cast<std::size_t>(std::max(count, 0)); };
    for (auto* v : {&dirColors, &dirDirections}) v->assign(n(dirs), Vec3());
    for (auto* v : {&pointColors, &pointPositions}) v->assign(n(points), Vec3());
    pointRangeInverses.assign(n(points), 0.0f);
    for (auto* v : {&spotColors, &spotPositions, &spotDirections}) v->assign(n(spots), Vec3());
    for (auto* v : {&spotInnerAngleCos, &spotOuterAngleCos, &spotRangeInverses}) v->assign(n(spots), 0.0f);
  }
};

LightUniforms& lightUniforms() {
  static LightUniforms uniforms;
  return uniforms;
}

static_assert(sizeof(Vec3) == 3 * sizeof(GLfloat), "a Vec3 array is passed to GL as floats");

void setVec3s(GLProgram* program, const char* name, const std::vector<Vec3>& values) {
  const Uniform* uniform = program->getUniform(name);
  if (uniform && !values.empty()) {
    // The Vec3 array is read as consecutive floats: three values give a count of 3 and nine
    // floats. An empty array sends nothing, as does a name the program lacks.
    program->setUniform3fv(uniform->location, &values[0].x, static_cast<unsigned int>(values.size()));
  }
}

void setFloats(GLProgram* program, const char* name, const std::vector<float>& values) {
  const Uniform* uniform = program->getUniform(name);
  if (uniform && !values.empty()) {
    program->setUniform1fv(uniform->location, values.data(), static_cast<unsigned int>(values.size()));
  }
}

bool usesNormals(GLProgram* program) {
  for (const auto& entry : program->getAttributes()) {
    if (entry.second.index == GLProgram::VERTEX_ATTRIB_NORMAL) return true;
  }
  return false;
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
  // A vertex-array object captures the buffers and the program state's attribute pointers, so a
  // change of any of these three makes the next batched draw build it again; a new texture or
  // order keeps it.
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
    // GL falls back to object 0 when the bound object is deleted; the cache is told, so it does
    // not keep reporting the deleted name.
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
  // Stops once no higher bit is left: flags 0b101 enables 0, skips 1, enables 2 and ends at i = 3.
  for (GLuint i = 0; flags >> i; ++i) {
    if ((flags >> i) & 1u) gl().enableVertexAttribArray(i);
  }
  // false keeps applyAttributes from calling enableAttributes, which would unbind the object being
  // recorded; the loop above enables the arrays inside it instead.
  programState_->applyAttributes(false);
  gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  // Unbinding the object before clearing the buffers keeps the element buffer 0 from being
  // recorded into it.
  GLStateCache::bindVertexArray(0);
  gl().bindBuffer(GL_ARRAY_BUFFER, 0);
  gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::applyRenderState() {
  // The current settings are read from GL, not from a cache, and kept for restoreRenderState. Only
  // differences are then sent, and restoreRenderState reverts exactly those, so it must follow in
  // the same draw.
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
  // Set on every draw because the state is shared: otherwise the last command that set it would
  // colour this mesh.
  programState_->setUniformVec4("u_color", displayColor_);
  if (matrixPalette_) {
    const Vec4* palette = matrixPalette_;
    const int size = matrixPaletteSize_;
    // The callback keeps only the palette pointer and size, so the palette must still be readable
    // whenever the shared state applies it. size counts Vec4 entries and is sent as that many vec4
    // values.
    programState_->setUniformCallback("u_matrixPalette", [palette, size](GLProgram*, Uniform* uniform) {
      gl().uniform4fv(uniform->location, size, reinterpret_cast<const GLfloat*>(palette));
    });
  }
}

void MeshCommand::setLightUniforms() {
  const std::vector<LightProtocol*>* lights = renderHooks().sceneLights();
  GLProgram* program = programState_ ? programState_->getGLProgram() : nullptr;
  // With no light list, an empty one or no program, the uniforms stay as the state sent them.
  if (!lights || lights->empty() || !program) return;
  const bool withNormals = usesNormals(program);
  const int maxDirs = renderHooks().maxDirLightsInShader();
  const int maxPoints = renderHooks().maxPointLightsInShader();
  const int maxSpots = renderHooks().maxSpotLightsInShader();
  LightUniforms& u = lightUniforms();
  u.reset(maxDirs, maxPoints, maxSpots);
  int dirs = 0;
  int points = 0;
  int spots = 0;
  Vec3 ambient;
  for (const LightProtocol* light : *lights) {
    // A light counts only when enabled and sharing a bit with the mesh's light mask: flag 0b10
    // passes against mask 0b11 and is skipped against 0b01.
    if (!light->isLightEnabled() || (light->getLightFlag() & lightMask_) == 0) continue;
    const ColorRGB c = light->getLightColor();
    const float intensity = light->getIntensity();
    // Example: a red channel of 255 at intensity 0.5 gives 0.5; ambient lights add up into one
    // colour.
    const Vec3 color(c.r / 255.0f * intensity, c.g / 255.0f * intensity, c.b / 255.0f * intensity);
    const LightType type = light->getLightType();
    if (type == LightType::AMBIENT) {
      ambient += color;
      continue;
    }
    if (!withNormals) continue;
    const Mat4 world = light->getLightWorldTransform();
    const Vec3 position(world.m[12], world.m[13], world.m[14]);
    // The negated third column of the world transform is where the light faces; the translation
    // column is its position.
    const Vec3 direction(-world.m[8], -world.m[9], -world.m[10]);
    const float rangeInverse = 1.0f / light->getRange();
    // Lights beyond the program's slots for their kind are dropped in list order; unused slots
    // keep the zeros from reset.
    if (type == LightType::DIRECTIONAL && dirs < maxDirs) {
      u.dirColors[dirs] = color;
      u.dirDirections[dirs] = direction;
      ++dirs;
    } else if (type == LightType::POINT && points < maxPoints) {
      u.pointColors[points] = color;
      u.pointPositions[points] = position;
      u.pointRangeInverses[points] = rangeInverse;
      ++points;
    } else if (type == LightType::SPOT && spots < maxSpots) {
      u.spotColors[spots] = color;
      u.spotPositions[spots] = position;
      u.spotDirections[spots] = direction;
      u.spotInnerAngleCos[spots] = light->getInnerAngleCos();
      u.spotOuterAngleCos[spots] = light->getOuterAngleCos();
      u.spotRangeInverses[spots] = rangeInverse;
      ++spots;
    }
  }

  if (!withNormals) {
    // Nothing to shade by direction: the ambient light tints the mesh's colour.
    if (const Uniform* uniform = program->getUniform("u_color")) {
      // Alpha is kept: display colour (1, 0.5, 1, 1) under ambient (0.2, 0.2, 0.2) becomes (0.2,
      // 0.1, 0.2, 1). Sent directly after the state's uniforms, it overrides the plain u_color.
      program->setUniform4f(uniform->location, displayColor_.x * ambient.x, displayColor_.y * ambient.y,
                            displayColor_.z * ambient.z, displayColor_.w);
    }
    return;
  }
  setVec3s(program, "u_DirLightSourceColor", u.dirColors);
  setVec3s(program, "u_DirLightSourceDirection", u.dirDirections);
  setVec3s(program, "u_PointLightSourceColor", u.pointColors);
  setVec3s(program, "u_PointLightSourcePosition", u.pointPositions);
  setFloats(program, "u_PointLightSourceRangeInverse", u.pointRangeInverses);
  setVec3s(program, "u_SpotLightSourceColor", u.spotColors);
  setVec3s(program, "u_SpotLightSourcePosition", u.spotPositions);
  setVec3s(program, "u_SpotLightSourceDirection", u.spotDirections);
  setFloats(program, "u_SpotLightSourceInnerAngleCos", u.spotInnerAngleCos);
  setFloats(program, "u_SpotLightSourceOuterAngleCos", u.spotOuterAngleCos);
  setFloats(program, "u_SpotLightSourceRangeInverse", u.spotRangeInverses);
  if (const Uniform* uniform = program->getUniform("u_AmbientLightSourceColor")) {
    program->setUniform3f(uniform->location, ambient.x, ambient.y, ambient.z);
  }
}

void MeshCommand::preBatchDraw() {
  GLStateCache::bindTexture(textureID_);
  GLStateCache::setBlendFunc(blendType_.src, blendType_.dst);
  if (renderHooks().supportsShareableVAO() && vao_ == 0) buildVAO();
  if (vao_) {
    GLStateCache::bindVertexArray(vao_);
  } else {
    // Without a vertex-array object, the vertex buffer must be bound before attributes are
    // applied, since their pointers are offsets into it.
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
  setLightUniforms();
  // Indices are read from the bound element buffer at offset 0; indexCount_ is also what the
  // statistics count as vertices.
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
  // execute never uses the vertex-array object: it binds the buffers and applies the whole state
  // each time, then unbinds them.
  GLStateCache::bindTexture(textureID_);
  GLStateCache::setBlendFunc(blendType_.src, blendType_.dst);
  gl().bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  applyRenderState();
  applyColorAndPalette();
  if (programState_) programState_->apply(modelView_);
  setLightUniforms();
  gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  gl().drawElements(primitive_, indexCount_, indexFormat_, nullptr);
  renderHooks().addDrawnBatchesAndVertices(1, indexCount_);
  restoreRenderState();
  gl().bindBuffer(GL_ARRAY_BUFFER, 0);
  gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

}  // namespace mirelo
