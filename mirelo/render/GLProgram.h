#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "mirelo/foundation/Mat4.h"
#include "mirelo/foundation/Ref.h"

namespace mirelo {

// A user uniform of a linked program (arrays are registered under their plain name).
struct Uniform {
  GLint location = -1;
  GLint size = 0;
  GLenum type = 0;
  std::string name;
};

// An active vertex attribute of a linked program.
struct VertexAttrib {
  GLuint index = 0;
  GLint size = 0;
  GLenum type = 0;
  std::string name;
};

// One linked OpenGL ES 2.0 program. Every shader is compiled behind a fixed header that declares the
// engine's built-in "MR_" uniforms; the engine's attribute names are bound to fixed locations before each
// link; the built-in uniforms are set per draw from the director's matrices. Each setter remembers the last
// value sent per location and skips the GL call when it is unchanged. Main thread, GL context current.
class GLProgram : public Ref {
 public:
  // Built-in uniforms, in the order of the location table.
  enum BuiltinUniform {
    UNIFORM_AMBIENT_COLOR,
    UNIFORM_P_MATRIX,
    UNIFORM_MV_MATRIX,
    UNIFORM_MVP_MATRIX,
    UNIFORM_NORMAL_MATRIX,
    UNIFORM_TIME,
    UNIFORM_SIN_TIME,
    UNIFORM_COS_TIME,
    UNIFORM_RANDOM01,
    UNIFORM_SAMPLER0,
    UNIFORM_SAMPLER1,
    UNIFORM_SAMPLER2,
    UNIFORM_SAMPLER3,
    UNIFORM_MAX,
  };
  static const char* const kBuiltinUniformNames[UNIFORM_MAX];

  // Bits of getBuiltinFlags(): which built-in uniforms the linked program uses.
  enum BuiltinFlag : uint32_t {
    FLAG_USES_TIME = 1u << 0,
    FLAG_USES_NORMAL = 1u << 1,
    FLAG_USES_MVP = 1u << 2,
    FLAG_USES_MV = 1u << 3,
    FLAG_USES_P = 1u << 4,
    FLAG_USES_RANDOM = 1u << 5,
  };

  // Fixed attribute locations, the same for every program.
  enum VertexAttribLocation : GLuint {
    VERTEX_ATTRIB_POSITION = 0,
    VERTEX_ATTRIB_COLOR = 1,
    VERTEX_ATTRIB_TEX_COORD = 2,
    VERTEX_ATTRIB_TEX_COORD1 = 3,
    VERTEX_ATTRIB_TEX_COORD2 = 4,
    VERTEX_ATTRIB_TEX_COORD3 = 5,
    VERTEX_ATTRIB_NORMAL = 6,
  };
  static constexpr const char* ATTRIBUTE_NAME_POSITION = "a_position";
  static constexpr const char* ATTRIBUTE_NAME_COLOR = "a_color";
  static constexpr const char* ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
  static constexpr const char* ATTRIBUTE_NAME_TEX_COORD1 = "a_texCoord1";
  static constexpr const char* ATTRIBUTE_NAME_TEX_COORD2 = "a_texCoord2";
  static constexpr const char* ATTRIBUTE_NAME_TEX_COORD3 = "a_texCoord3";
  static constexpr const char* ATTRIBUTE_NAME_NORMAL = "a_normal";

  // Names of the built-in programs in GLProgramCache.
  static constexpr const char* SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
  static constexpr const char* SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
  static constexpr const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST =
      "ShaderPositionTextureColorAlphaTest";
  static constexpr const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV =
      "ShaderPositionTextureColorAlphaTest_NoMV";
  static constexpr const char* SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
  static constexpr const char* SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE =
      "ShaderPositionColorTexAsPointsize";
  static constexpr const char* SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
  static constexpr const char* SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
  static constexpr const char* SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
  static constexpr const char* SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
  static constexpr const char* SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
  static constexpr const char* SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";
  static constexpr const char* SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
  static constexpr const char* SHADER_NAME_LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
  static constexpr const char* SHADER_NAME_LABEL_NORMAL = "ShaderLabelNormal";
  static constexpr const char* SHADER_NAME_LABEL_OUTLINE = "ShaderLabelOutline";
  static constexpr const char* SHADER_3D_POSITION = "Shader3DPosition";
  static constexpr const char* SHADER_3D_POSITION_TEXTURE = "Shader3DPositionTexture";
  static constexpr const char* SHADER_3D_SKINPOSITION_TEXTURE = "Shader3DSkinPositionTexture";
  static constexpr const char* SHADER_3D_POSITION_NORMAL = "Shader3DPositionNormal";
  static constexpr const char* SHADER_3D_POSITION_NORMAL_TEXTURE = "Shader3DPositionNormalTexture";
  static constexpr const char* SHADER_3D_SKINPOSITION_NORMAL_TEXTURE = "Shader3DSkinPositionNormalTexture";
  static constexpr const char* SHADER_3D_PARTICLE_COLOR = "Shader3DParticleColor";
  static constexpr const char* SHADER_3D_PARTICLE_TEXTURE = "Shader3DParticleTexture";

  // Compiles, links and sets up a program; null when a shader does not compile or the program does not
  // link (the reasons are logged).
  static GLProgram* createFromSources(const char* vertexSource, const char* fragmentSource);

  GLProgram();
  ~GLProgram() override;

  // Creates the GL program and compiles the given sources (either may be null: that stage is left out).
  // False when a given source does not compile.
  bool initFromSources(const char* vertexSource, const char* fragmentSource);
  void bindAttribLocation(const char* name, GLuint location);
  // Binds the fixed attribute locations, links and reads the active attributes and user uniforms. False,
  // with the link log written to the log, when the program does not link.
  bool link();
  // Looks up the built-in uniforms, makes the program current and points the samplers at units 0 to 3.
  void updateBuiltinUniformLocations();
  void use();

  Uniform* getUniform(const std::string& name);
  VertexAttrib* getAttribute(const std::string& name);
  GLint getUniformLocation(const std::string& name) const { return getUniformLocation(name.c_str()); }
  GLint getUniformLocation(const char* name) const;
  GLint getBuiltinUniformLocation(BuiltinUniform which) const { return builtinUniforms_[which]; }
  uint32_t getBuiltinFlags() const { return flags_; }
  const std::unordered_map<std::string, Uniform>& getUniforms() const { return uniforms_; }
  const std::unordered_map<std::string, VertexAttrib>& getAttributes() const { return attributes_; }

  void setUniform1i(GLint location, GLint i1);
  void setUniform1f(GLint location, GLfloat f1);
  void setUniform2f(GLint location, GLfloat f1, GLfloat f2);
  void setUniform3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
  void setUniform4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
  void setUniform1fv(GLint location, const GLfloat* floats, unsigned int count);
  void setUniform3fv(GLint location, const GLfloat* floats, unsigned int count);
  void setUniform4fv(GLint location, const GLfloat* floats, unsigned int count);
  void setUniformMatrix3fv(GLint location, const GLfloat* matrices, unsigned int count);
  void setUniformMatrix4fv(GLint location, const GLfloat* matrices, unsigned int count);

  // Sets the built-in uniforms the program uses for this model-view matrix and the director's projection,
  // time and random numbers.
  void applyBuiltinUniformsFor(const Mat4& modelView);
  // The same with the director's current model-view matrix.
  void applyBuiltinUniforms();

  GLuint getProgram() const { return program_; }
  virtual std::string getDescription() const;

  // Offers a value to the per-location cache: true (and the value stored) when it differs from the last
  // one sent to that location, false when it is the same or the location is negative.
  bool updateUniformCache(GLint location, const void* data, size_t bytes);

 private:
  bool compileShader(GLuint* shader, GLenum type, const char* source);
  void parseAttributes();
  void parseUniforms();
  void deleteShaders();

  GLuint program_ = 0;
  GLuint vertShader_ = 0;
  GLuint fragShader_ = 0;
  GLint builtinUniforms_[UNIFORM_MAX];
  uint32_t flags_ = 0;
  std::unordered_map<std::string, Uniform> uniforms_;
  std::unordered_map<std::string, VertexAttrib> attributes_;
  std::unordered_map<GLint, std::vector<uint8_t>> uniformValueCache_;
};

}  // namespace mirelo
