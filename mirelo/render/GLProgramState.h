#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "mirelo/foundation/Mat4.h"
#include "mirelo/foundation/Ref.h"
#include "mirelo/foundation/Vec2.h"
#include "mirelo/foundation/Vec3.h"
#include "mirelo/foundation/Vec4.h"
#include "mirelo/render/GLProgram.h"

namespace mirelo {

// The value of one user uniform of a program state: a plain value sent through the program's cached
// setters, or a callback that sets it.
class UniformValue {
 public:
  using Callback = std::function<void(GLProgram*, Uniform*)>;

  UniformValue() = default;
  UniformValue(Uniform* uniform, GLProgram* program) : uniform_(uniform), program_(program) {}

  void apply();

  void setInt(int value);
  void setFloat(float value);
  void setVec2(const Vec2& value);
  void setVec3(const Vec3& value);
  void setVec4(const Vec4& value);
  void setMat4(const Mat4& value);
  void setTexture(GLuint textureId, GLuint textureUnit);
  void setCallback(const Callback& callback);

  Uniform* getUniform() const { return uniform_; }
  void setUniform(Uniform* uniform) { uniform_ = uniform; }
  bool usesCallback() const { return useCallback_; }

 private:
  Uniform* uniform_ = nullptr;
  GLProgram* program_ = nullptr;  // not retained: the state that owns this value holds the program
  bool useCallback_ = false;
  // The plain value; which part counts depends on the uniform's GL type.
  int intValue_ = 0;
  float floats_[16] = {};  // float, vec2/3/4 and mat4 values
  GLuint textureId_ = 0;
  GLuint textureUnit_ = 0;
  std::unique_ptr<Callback> callback_;
};

// The value of one vertex attribute of a program state: a pointer description handed to
// glVertexAttribPointer, or a callback that sets it up. Disabled values are not applied.
class VertexAttribValue {
 public:
  using Callback = std::function<void(VertexAttrib*)>;

  VertexAttribValue() = default;
  explicit VertexAttribValue(VertexAttrib* attribute) : attribute_(attribute) {}

  void apply();

  void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer);
  void setCallback(const Callback& callback);

  VertexAttrib* getAttribute() const { return attribute_; }
  void setAttribute(VertexAttrib* attribute) { attribute_ = attribute; }
  bool isEnabled() const { return enabled_; }

 private:
  VertexAttrib* attribute_ = nullptr;
  bool useCallback_ = false;
  bool enabled_ = false;
  struct {
    GLint size = 0;
    GLenum type = 0;
    GLboolean normalized = GL_FALSE;
    GLsizei stride = 0;
    const void* pointer = nullptr;
  } pointer_;
  std::unique_ptr<Callback> callback_;
};

// What a node draws with: a program plus a value for each of its user uniforms and vertex attributes.
// States are shared: there is one per program (ProgramStateCache), so a value set on it reaches every node
// using that program.
class GLProgramState : public Ref {
 public:
  // The shared state of the named built-in program; null when there is no such program.
  static GLProgramState* getForProgramName(const std::string& name);
  // The shared state of the program (not autoreleased: retain it to keep it).
  static GLProgramState* getForProgram(GLProgram* program);

  GLProgramState() = default;
  ~GLProgramState() override;

  bool initWithProgram(GLProgram* program);

  // Everything a draw needs: the program, its built-in uniforms for the model-view matrix, the enabled
  // attributes and the user uniforms.
  void apply(const Mat4& modelView);
  void applyProgram(const Mat4& modelView);
  void applyAttributes(bool applyAttribFlags = true);
  void applyUniforms();

  UniformValue* getUniformValue(const std::string& name);
  VertexAttribValue* getVertexAttribValue(const std::string& name);
  void setUniformVec4(const std::string& name, const Vec4& value);
  void setUniformCallback(const std::string& name, const UniformValue::Callback& callback);
  void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                              GLsizei stride, const void* pointer);

  GLProgram* getGLProgram() const { return program_; }
  uint32_t getVertexAttribsFlags() const { return vertexAttribsFlags_; }
  size_t getUniformCount() const { return uniforms_.size(); }
  size_t getVertexAttribCount() const { return attributes_.size(); }

 private:
  void updateUniformsAndAttributes();

  bool dirty_ = true;
  std::unordered_map<std::string, GLint> uniformsByName_;
  std::unordered_map<GLint, UniformValue> uniforms_;
  std::unordered_map<std::string, VertexAttribValue> attributes_;
  uint32_t vertexAttribsFlags_ = 0;
  GLProgram* program_ = nullptr;
};

// One program state per program, for the life of the process (or until destroyInstance).
class ProgramStateCache {
 public:
  static ProgramStateCache* getInstance();
  static void destroyInstance();

  // The program's state, made on first request; null for a null program.
  GLProgramState* getState(GLProgram* program);

 private:
  ProgramStateCache() = default;
  ~ProgramStateCache();

  std::unordered_map<GLProgram*, GLProgramState*> states_;
};

}  // namespace mirelo
