/*
 * Keeps the per-program draw state. Each GLProgramState holds one UniformValue per user uniform,
 * stored by location and found through a name index. It also holds one VertexAttribValue per
 * attribute, and sends these values to GL when applied. The values point at the program's uniform
 * and attribute records, which updateUniformsAndAttributes looks up after each initWithProgram.
 * ProgramStateCache makes one state per program on first request and keeps a reference to it, so a
 * value set through getForProgram reaches every caller of that program.
 */
#include "mirelo/render/GLProgramState.h"

#include <cstring>
#include <new>

#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/GLProgramCache.h"
#include "mirelo/render/GLStateCache.h"

namespace mirelo {

// ---- UniformValue ----

void UniformValue::apply() {
  if (!uniform_ || !program_) return;
  // A callback, once set, takes over until any plain setter runs again; the plain value is kept
  // meanwhile.
  if (useCallback_) {
    if (callback_) (*callback_)(program_, uniform_);
    return;
  }
  GLint location = uniform_->location;
  switch (uniform_->type) {
    case GL_INT:
      program_->setUniform1i(location, intValue_);
      break;
    case GL_FLOAT:
      program_->setUniform1f(location, floats_[0]);
      break;
    case GL_FLOAT_VEC2:
      program_->setUniform2f(location, floats_[0], floats_[1]);
      break;
    case GL_FLOAT_VEC3:
      program_->setUniform3f(location, floats_[0], floats_[1], floats_[2]);
      break;
    case GL_FLOAT_VEC4:
      program_->setUniform4f(location, floats_[0], floats_[1], floats_[2], floats_[3]);
      break;
    case GL_FLOAT_MAT4:
      program_->setUniformMatrix4fv(location, floats_, 1);
      break;
    // A sampler takes the unit index, not the texture: unit 2 sends 2, then binds the texture on
    // GL_TEXTURE0 + 2 through the state cache, which leaves that unit active.
    case GL_SAMPLER_2D:
      program_->setUniform1i(location, static_cast<GLint>(textureUnit_));
      GLStateCache::bindTextureUnit(static_cast<int>(textureUnit_), textureId_);
      break;
    default:
      // Booleans, integer vectors, 2x2 and 3x3 matrices and cube samplers have no setter here.
      break;
  }
}

// Each plain setter clears useCallback_, so a stored callback stops applying but stays allocated
// until replaced.
void UniformValue::setInt(int value) {
  intValue_ = value;
  useCallback_ = false;
}

void UniformValue::setFloat(float value) {
  floats_[0] = value;
  useCallback_ = false;
}

void UniformValue::setVec2(const Vec2& value) {
  floats_[0] = value.x, floats_[1] = value.y;
  useCallback_ = false;
}

void UniformValue::setVec3(const Vec3& value) {
  floats_[0] = value.x, floats_[1] = value.y, floats_[2] = value.z;
  useCallback_ = false;
}

void UniformValue::setVec4(const Vec4& value) {
  floats_[0] = value.x, floats_[1] = value.y, floats_[2] = value.z, floats_[3] = value.w;
  useCallback_ = false;
}

// Copies sizeof(floats_), all 16 floats, from the matrix's storage; apply sends them as one
// matrix.
void UniformValue::setMat4(const Mat4& value) {
  std::memcpy(floats_, value.m, sizeof(floats_));
  useCallback_ = false;
}

void UniformValue::setTexture(GLuint textureId, GLuint textureUnit) {
  textureId_ = textureId;
  textureUnit_ = textureUnit;
  useCallback_ = false;
}

void UniformValue::setCallback(const Callback& callback) {
  callback_ = std::make_unique<Callback>(callback);
  useCallback_ = true;
}

// ---- VertexAttribValue ----

void VertexAttribValue::apply() {
  // Only values given a pointer or a callback are applied; a value never set stays disabled and
  // leaves its attribute untouched.
  if (!enabled_ || !attribute_) return;
  if (useCallback_) {
    if (callback_) (*callback_)(attribute_);
    return;
  }
  // With a buffer bound to GL_ARRAY_BUFFER, GL reads pointer_.pointer as a byte offset into that
  // buffer, so callers bind the vertex buffer first.
  gl().vertexAttribPointer(attribute_->index, pointer_.size, pointer_.type, pointer_.normalized,
                           pointer_.stride, pointer_.pointer);
}

void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                   const void* pointer) {
  pointer_.size = size;
  pointer_.type = type;
  pointer_.normalized = normalized;
  pointer_.stride = stride;
  pointer_.pointer = pointer;
  useCallback_ = false;
  enabled_ = true;
}

void VertexAttribValue::setCallback(const Callback& callback) {
  callback_ = std::make_unique<Callback>(callback);
  useCallback_ = true;
  enabled_ = true;
}

// ---- GLProgramState ----

GLProgramState* GLProgramState::getForProgramName(const std::string& name) {
  // A missing cache, or a name with no buildable program, gives null.
  GLProgramCache* cache = GLProgramCache::getInstance();
  GLProgram* program = cache ? cache->getProgram(name) : nullptr;
  return program ? getForProgram(program) : nullptr;
}

GLProgramState* GLProgramState::getForProgram(GLProgram* program) {
  ProgramStateCache* cache = ProgramStateCache::getInstance();
  return cache ? cache->getState(program) : nullptr;
}

GLProgramState::~GLProgramState() {
  // The values point into the program's records: drop them before the program can go.
  uniforms_.clear();
  attributes_.clear();
  safeRelease(program_);
}

bool GLProgramState::initWithProgram(GLProgram* program) {
  // Retain before release, so re-initialising with the program already held never drops its count
  // to zero in between.
  if (!program) return false;
  program->retain();
  safeRelease(program_);
  program_ = program;
  uniforms_.clear();
  uniformsByName_.clear();
  attributes_.clear();
  // All values are rebuilt from the program; dirty_ makes the next apply or lookup re-point them
  // and recompute the attribute mask.
  vertexAttribsFlags_ = 0;
  dirty_ = true;

  for (const auto& [name, attribute] : program->getAttributes()) {
    attributes_.emplace(name, VertexAttribValue(program->getAttribute(name)));
  }
  for (const auto& [name, uniform] : program->getUniforms()) {
    uniforms_.emplace(uniform.location, UniformValue(program->getUniform(name), program));
    uniformsByName_[name] = uniform.location;
  }
  return true;
}

void GLProgramState::updateUniformsAndAttributes() {
  // dirty_ is set only by initWithProgram, so the look-ups below run once per initialisation, not
  // once per draw.
  if (!dirty_ || !program_) return;
  for (auto& [name, location] : uniformsByName_) {
    auto it = uniforms_.find(location);
    if (it != uniforms_.end()) it->second.setUniform(program_->getUniform(name));
  }
  // The mask is rebuilt from the enabled values; bit n stands for attribute index n, and indices
  // of 32 or more are not flagged.
  vertexAttribsFlags_ = 0;
  for (auto& [name, value] : attributes_) {
    VertexAttrib* attribute = program_->getAttribute(name);
    value.setAttribute(attribute);
    if (value.isEnabled() && attribute && attribute->index < 32)
      vertexAttribsFlags_ |= 1u << attribute->index;
  }
  dirty_ = false;
}

void GLProgramState::apply(const Mat4& modelView) {
  // The program is made current first; uniform calls in OpenGL ES 2.0 reach only the current
  // program.
  applyProgram(modelView);
  applyAttributes(true);
  applyUniforms();
}

void GLProgramState::applyProgram(const Mat4& modelView) {
  if (!program_) return;
  updateUniformsAndAttributes();
  program_->use();
  program_->applyBuiltinUniformsFor(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags) {
  updateUniformsAndAttributes();
  // With no enabled attribute nothing is enabled, disabled or pointed, so GL's enabled attribute
  // set stays as the previous draw left it.
  if (vertexAttribsFlags_ == 0) return;
  // Callers recording into a vertex-array object pass false, because enableAttributes unbinds any
  // vertex-array object first.
  if (applyAttribFlags) GLStateCache::enableAttributes(vertexAttribsFlags_);
  for (auto& entry : attributes_) entry.second.apply();
}

void GLProgramState::applyUniforms() {
  updateUniformsAndAttributes();
  for (auto& entry : uniforms_) entry.second.apply();
}

// Refreshes the records first, so a lookup right after initWithProgram already finds them; null
// for a name the program lacks.
UniformValue* GLProgramState::getUniformValue(const std::string& name) {
  updateUniformsAndAttributes();
  auto byName = uniformsByName_.find(name);
  if (byName == uniformsByName_.end()) return nullptr;
  auto it = uniforms_.find(byName->second);
  return it == uniforms_.end() ? nullptr : &it->second;
}

VertexAttribValue* GLProgramState::getVertexAttribValue(const std::string& name) {
  updateUniformsAndAttributes();
  auto it = attributes_.find(name);
  return it == attributes_.end() ? nullptr : &it->second;
}

void GLProgramState::setUniformVec4(const std::string& name, const Vec4& value) {
  if (UniformValue* v = getUniformValue(name)) v->setVec4(value);
}

void GLProgramState::setUniformCallback(const std::string& name, const UniformValue::Callback& callback) {
  if (UniformValue* v = getUniformValue(name)) v->setCallback(callback);
}

void GLProgramState::setVertexAttribPointer(const std::string& name, GLint size, GLenum type,
                                            GLboolean normalized, GLsizei stride, const void* pointer) {
  VertexAttribValue* v = getVertexAttribValue(name);
  if (!v) return;
  v->setPointer(size, type, normalized, stride, pointer);
  // The attribute mask is computed once; an attribute enabled later joins it here.
  if (v->getAttribute() && v->getAttribute()->index < 32)
    vertexAttribsFlags_ |= 1u << v->getAttribute()->index;
}

// ---- ProgramStateCache ----

namespace {
ProgramStateCache* sharedStateCache = nullptr;
}

ProgramStateCache* ProgramStateCache::getInstance() {
  // Allocation failure leaves the pointer null, so the next call tries again.
  if (!sharedStateCache) sharedStateCache = new (std::nothrow) ProgramStateCache();
  return sharedStateCache;
}

void ProgramStateCache::destroyInstance() {
  // Deleting releases the cache's reference to each state; a state retained elsewhere outlives it.
  delete sharedStateCache;
  sharedStateCache = nullptr;
}

ProgramStateCache::~ProgramStateCache() {
  for (auto& entry : states_) entry.second->release();
}

GLProgramState* ProgramStateCache::getState(GLProgram* program) {
  if (!program) return nullptr;
  auto it = states_.find(program);
  if (it != states_.end()) return it->second;
  // Made on first request and kept by program pointer while the cache lives; the state retains its
  // program, keeping it alive as well.
  auto* state = new (std::nothrow) GLProgramState();
  if (!state) return nullptr;
  state->initWithProgram(program);
  states_.emplace(program, state);  // the cache keeps the one reference the state was made with
  return state;
}

}  // namespace mirelo
