/*
 * Wraps one OpenGL ES 2.0 program object whose shaders are compiled behind a precision line and a
 * header declaring the engine's MR_ uniforms. The call order is initFromSources, then link, then
 * updateBuiltinUniformLocations, which createFromSources runs in one go. link binds the fixed
 * attribute locations, reads the active attributes and user uniforms into maps, and deletes the
 * shader objects, so only the program object outlives it. Per draw, applyBuiltinUniformsFor sets
 * only the built-ins the flags mark as used. Every setter passes through a per-location byte cache
 * that drops GL calls repeating the last value sent.
 */
#include "mirelo/render/GLProgram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "mirelo/foundation/Log.h"
#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/RenderHooks.h"

namespace mirelo {

// The order must match the BuiltinUniform enum, because updateBuiltinUniformLocations fills
// builtinUniforms_ by index and the rest of the class reads it by enum value.
const char* const GLProgram::kBuiltinUniformNames[UNIFORM_MAX] = {
    "MR_AmbientColor", "MR_PMatrix",  "MR_MVMatrix", "MR_MVPMatrix", "MR_NormalMatrix",
    "MR_Time",         "MR_SinTime",  "MR_CosTime",  "MR_Random01",  "MR_Texture0",
    "MR_Texture1",     "MR_Texture2", "MR_Texture3",
};

namespace {

// Vertex stages get high precision and fragment stages medium; compileShader puts one of these
// first among the three strings it passes to the compiler.
constexpr const char* kVertexPrecision = "precision highp float;\n precision highp int;\n";
constexpr const char* kFragmentPrecision = "precision mediump float;\n precision mediump int;\n";
// Compiled between the precision line and the caller's source, so every shader can read these
// uniforms without declaring them itself.
constexpr const char* kUniformHeader =
    "uniform mat4 MR_PMatrix;\n"
    "uniform mat4 MR_MVMatrix;\n"
    "uniform mat4 MR_MVPMatrix;\n"
    "uniform mat3 MR_NormalMatrix;\n"
    "uniform vec4 MR_Time;\n"
    "uniform vec4 MR_SinTime;\n"
    "uniform vec4 MR_CosTime;\n"
    "uniform vec4 MR_Random01;\n"
    "uniform sampler2D MR_Texture0;\n"
    "uniform sampler2D MR_Texture1;\n"
    "uniform sampler2D MR_Texture2;\n"
    "uniform sampler2D MR_Texture3;\n"
    "//MR INCLUDES END\n\n";

// One name and the fixed location that link binds it to.
struct AttributeBinding {
  const char* name;
  GLuint location;
};

// Bound before every link. "a_texcoord" is the draw node's spelling; it feeds texture coordinates to
// location 2 like every other vertex format, so it is bound there too (no program uses both names).
constexpr AttributeBinding kAttributeBindings[] = {
    {GLProgram::ATTRIBUTE_NAME_POSITION, GLProgram::VERTEX_ATTRIB_POSITION},
    {GLProgram::ATTRIBUTE_NAME_COLOR, GLProgram::VERTEX_ATTRIB_COLOR},
    {GLProgram::ATTRIBUTE_NAME_TEX_COORD, GLProgram::VERTEX_ATTRIB_TEX_COORD},
    {GLProgram::ATTRIBUTE_NAME_TEX_COORD1, GLProgram::VERTEX_ATTRIB_TEX_COORD1},
    {GLProgram::ATTRIBUTE_NAME_TEX_COORD2, GLProgram::VERTEX_ATTRIB_TEX_COORD2},
    {GLProgram::ATTRIBUTE_NAME_TEX_COORD3, GLProgram::VERTEX_ATTRIB_TEX_COORD3},
    {GLProgram::ATTRIBUTE_NAME_NORMAL, GLProgram::VERTEX_ATTRIB_NORMAL},
    {"a_texcoord", GLProgram::VERTEX_ATTRIB_TEX_COORD},
};

// GL_INFO_LOG_LENGTH counts the terminating null but the written count does not, so the string is
// cut back to what was written. For example, length 20 and written 19 give 19 characters. A
// written value outside 1 to length yields an empty string, as does a shader with no log.
std::string shaderInfoLog(GLuint shader) {
  GLint length = 0;
  gl().getShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return {};
  std::string log(static_cast<size_t>(length), '\0');
  GLsizei written = 0;
  gl().getShaderInfoLog(shader, length, &written, log.data());
  log.resize(static_cast<size_t>(written > 0 && written <= length ? written : 0));
  return log;
}

// Same sizing and clamping as shaderInfoLog, for the program's link log.
std::string programInfoLog(GLuint program) {
  GLint length = 0;
  gl().getProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return {};
  std::string log(static_cast<size_t>(length), '\0');
  GLsizei written = 0;
  gl().getProgramInfoLog(program, length, &written, log.data());
  log.resize(static_cast<size_t>(written > 0 && written <= length ? written : 0));
  return log;
}

}  // namespace

// On success the program is autoreleased before being returned. On a failed compile or link it is
// deleted directly and null is returned; the reason has already been logged.
GLProgram* GLProgram::createFromSources(const char* vertexSource, const char* fragmentSource) {
  auto* program = new (std::nothrow) GLProgram();
  if (!program) return nullptr;
  if (program->initFromSources(vertexSource, fragmentSource) && program->link()) {
    program->updateBuiltinUniformLocations();
    program->autorelease();
    return program;
  }
  delete program;
  return nullptr;
}

// -1 means "not in this program", so flags and sampler setup ignore every built-in until
// updateBuiltinUniformLocations has looked them up.
GLProgram::GLProgram() {
  for (GLint& location : builtinUniforms_) location = -1;
}

// The shaders are normally gone already because link deletes them. This covers a program that was
// initialised but never linked.
GLProgram::~GLProgram() {
  deleteShaders();
  if (program_) GLStateCache::deleteProgram(program_);
}

// Zeroing the handles makes a second call do nothing and keeps initFromSources from attaching
// stale shaders.
void GLProgram::deleteShaders() {
  if (vertShader_) gl().deleteShader(vertShader_);
  if (fragShader_) gl().deleteShader(fragShader_);
  vertShader_ = 0;
  fragShader_ = 0;
}

bool GLProgram::initFromSources(const char* vertexSource, const char* fragmentSource) {
  // A second init starts from scratch rather than leaking the first program and its shaders.
  deleteShaders();
  // Like the destructor, the old program is deleted through GLStateCache, not with a direct GL
  // call.
  if (program_) GLStateCache::deleteProgram(program_);
  uniforms_.clear();
  attributes_.clear();
  flags_ = 0;
  for (GLint& location : builtinUniforms_) location = -1;

  // The program is created before compiling. On a failed compile it stays in program_ and is freed
  // by the next init or the destructor.
  program_ = gl().createProgram();
  // A null source skips that stage; without this check compileShader would report a null source as
  // a failure.
  if (vertexSource && !compileShader(&vertShader_, GL_VERTEX_SHADER, vertexSource)) return false;
  if (fragmentSource && !compileShader(&fragShader_, GL_FRAGMENT_SHADER, fragmentSource)) return false;
  if (vertShader_) gl().attachShader(program_, vertShader_);
  if (fragShader_) gl().attachShader(program_, fragShader_);
  // Cached values belong to the old program's locations, so they are dropped. Otherwise a new
  // uniform at a reused location could be wrongly skipped.
  uniformValueCache_.clear();
  return true;
}

// The three strings are compiled as one text; the null length array means each is read up to its
// terminating null. The handle is stored before compiling so that deleteShaders can still free a
// shader that failed.
bool GLProgram::compileShader(GLuint* shader, GLenum type, const char* source) {
  if (!source) return false;
  const GLchar* sources[] = {type == GL_VERTEX_SHADER ? kVertexPrecision : kFragmentPrecision, kUniformHeader,
                             source};
  *shader = gl().createShader(type);
  gl().shaderSource(*shader, 3, sources, nullptr);
  gl().compileShader(*shader);
  GLint status = 0;
  gl().getShaderiv(*shader, GL_COMPILE_STATUS, &status);
  if (status == GL_TRUE) return true;
  // A shader that does not compile would otherwise draw nothing without a word: say why.
  logMessage("GLProgram: failed to compile the %s shader:\n%s",
             type == GL_VERTEX_SHADER ? "vertex" : "fragment", shaderInfoLog(*shader).c_str());
  return false;
}

// GL applies the binding only at the next link, so this must be called between initFromSources and
// link.
void GLProgram::bindAttribLocation(const char* name, GLuint location) {
  gl().bindAttribLocation(program_, location, name);
}

bool GLProgram::link() {
  if (!program_) return false;
  // Bindings must precede linkProgram to take effect. Any engine attribute a shader declares
  // therefore lands at the same location in every program.
  for (const AttributeBinding& binding : kAttributeBindings) {
    gl().bindAttribLocation(program_, binding.location, binding.name);
  }
  gl().linkProgram(program_);
  GLint status = 0;
  gl().getProgramiv(program_, GL_LINK_STATUS, &status);
  bool linked = status == GL_TRUE;
  if (linked) {
    parseAttributes();
    parseUniforms();
  } else {
    logMessage("GLProgram: failed to link program %u:\n%s", program_, programInfoLog(program_).c_str());
  }
  // The shaders are deleted on both paths. A linked program keeps working without them, while a
  // failed link needs a fresh initFromSources before it can be retried.
  deleteShaders();
  return linked;
}

// Fills attributes_ keyed by name. The index comes from getAttribLocation, so engine names report
// the fixed locations bound in link.
void GLProgram::parseAttributes() {
  attributes_.clear();
  GLint count = 0;
  gl().getProgramiv(program_, GL_ACTIVE_ATTRIBUTES, &count);
  if (count <= 0) return;
  GLint maxLength = 0;
  gl().getProgramiv(program_, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
  if (maxLength <= 0) return;
  std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1, '\0');
  for (GLint i = 0; i < count; ++i) {
    VertexAttrib attribute;
    GLsizei length = 0;
    name[0] = '\0';
    gl().getActiveAttrib(program_, static_cast<GLuint>(i), maxLength, &length, &attribute.size,
                         &attribute.type, name.data());
    // The terminator goes at the reported length, capped at the buffer's last byte. For example,
    // length 10 puts it at index 10, and a zero or negative length leaves an empty name.
    name[std::min<size_t>(length > 0 ? static_cast<size_t>(length) : 0, name.size() - 1)] = '\0';
    attribute.name = name.data();
    attribute.index = static_cast<GLuint>(gl().getAttribLocation(program_, name.data()));
    attributes_[attribute.name] = attribute;
  }
}

// Fills uniforms_ with the user uniforms only, each with its location looked up by the stored
// plain name.
void GLProgram::parseUniforms() {
  uniforms_.clear();
  GLint count = 0;
  gl().getProgramiv(program_, GL_ACTIVE_UNIFORMS, &count);
  if (count <= 0) return;
  GLint maxLength = 0;
  gl().getProgramiv(program_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
  if (maxLength <= 0) return;
  std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1, '\0');
  for (GLint i = 0; i < count; ++i) {
    Uniform uniform;
    GLsizei length = 0;
    name[0] = '\0';
    gl().getActiveUniform(program_, static_cast<GLuint>(i), maxLength, &length, &uniform.size, &uniform.type,
                          name.data());
    name[std::min<size_t>(length > 0 ? static_cast<size_t>(length) : 0, name.size() - 1)] = '\0';
    std::string uniformName = name.data();
    // Built-in uniforms are set by the engine, never through program states.
    if (uniformName.compare(0, 3, "MR_") == 0) continue;
    // An array is reported as "name[0]"; register it under its plain name.
    size_t bracket = uniformName.rfind('[');
    // For "u_lights[0]", rfind gives 8 and the name becomes "u_lights". Looking up that plain name
    // returns the location of element 0.
    if (bracket != std::string::npos) uniformName.resize(bracket);
    uniform.name = uniformName;
    uniform.location = gl().getUniformLocation(program_, uniformName.c_str());
    drainGLErrors();
    // A second entry with the same name overwrites the first.
    uniforms_[uniform.name] = uniform;
  }
}

// Built-ins the shaders do not use report -1, which leaves their flag bits clear and their setters
// idle.
void GLProgram::updateBuiltinUniformLocations() {
  for (int i = 0; i < UNIFORM_MAX; ++i) {
    builtinUniforms_[i] = gl().getUniformLocation(program_, kBuiltinUniformNames[i]);
  }
  // Cleared first so that bits from an earlier link do not survive into this program.
  flags_ = 0;
  if (builtinUniforms_[UNIFORM_TIME] != -1 || builtinUniforms_[UNIFORM_SIN_TIME] != -1 ||
      builtinUniforms_[UNIFORM_COS_TIME] != -1) {
    flags_ |= FLAG_USES_TIME;
  }
  if (builtinUniforms_[UNIFORM_NORMAL_MATRIX] != -1) flags_ |= FLAG_USES_NORMAL;
  if (builtinUniforms_[UNIFORM_MVP_MATRIX] != -1) flags_ |= FLAG_USES_MVP;
  if (builtinUniforms_[UNIFORM_MV_MATRIX] != -1) flags_ |= FLAG_USES_MV;
  if (builtinUniforms_[UNIFORM_P_MATRIX] != -1) flags_ |= FLAG_USES_P;
  if (builtinUniforms_[UNIFORM_RANDOM01] != -1) flags_ |= FLAG_USES_RANDOM;

  // glUniform writes to the current program, so the program must be in use before the sampler
  // values are set below.
  use();
  // Relies on SAMPLER0 to SAMPLER3 being consecutive in the enum: MR_Texture0 is set to unit 0,
  // MR_Texture1 to unit 1, and so on.
  for (int unit = 0; unit < 4; ++unit) {
    GLint location = builtinUniforms_[UNIFORM_SAMPLER0 + unit];
    if (location != -1) setUniform1i(location, unit);
  }
}

void GLProgram::use() {
  GLStateCache::useProgram(program_);
}

// The pointer points into uniforms_ and stays valid only until the next initFromSources or link
// clears the map.
Uniform* GLProgram::getUniform(const std::string& name) {
  auto it = uniforms_.find(name);
  return it == uniforms_.end() ? nullptr : &it->second;
}

VertexAttrib* GLProgram::getAttribute(const std::string& name) {
  auto it = attributes_.find(name);
  return it == attributes_.end() ? nullptr : &it->second;
}

// Unlike the built-in table, this asks GL on every call and returns -1 for a name the program
// lacks.
GLint GLProgram::getUniformLocation(const char* name) const {
  return gl().getUniformLocation(program_, name);
}

// A negative location is rejected, so every setter makes no GL call for a uniform the program
// lacks. The first value for a location is always sent. A later value is sent only when its size
// or bytes differ. For example, setUniform1f(5, 1.0f) twice stores 4 bytes, then finds them equal
// and skips the second call. Values sent to GL by any other path are not seen here.
bool GLProgram::updateUniformCache(GLint location, const void* data, size_t bytes) {
  if (location < 0) return false;
  auto bytesIn = static_cast<const uint8_t*>(data);
  auto it = uniformValueCache_.find(location);
  if (it == uniformValueCache_.end()) {
    uniformValueCache_.emplace(location, std::vector<uint8_t>(bytesIn, bytesIn + bytes));
    return true;
  }
  std::vector<uint8_t>& stored = it->second;
  // A size change counts as a change even when the shorter bytes match, so one location used with
  // different widths is always resent.
  if (stored.size() == bytes && (bytes == 0 || std::memcmp(stored.data(), data, bytes) == 0)) return false;
  stored.assign(bytesIn, bytesIn + bytes);
  return true;
}

void GLProgram::setUniform1i(GLint location, GLint i1) {
  if (updateUniformCache(location, &i1, sizeof(i1))) gl().uniform1i(location, i1);
}

void GLProgram::setUniform1f(GLint location, GLfloat f1) {
  if (updateUniformCache(location, &f1, sizeof(f1))) gl().uniform1f(location, f1);
}

void GLProgram::setUniform2f(GLint location, GLfloat f1, GLfloat f2) {
  GLfloat floats[2] = {f1, f2};
  if (updateUniformCache(location, floats, sizeof(floats))) gl().uniform2f(location, f1, f2);
}

void GLProgram::setUniform3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
  GLfloat floats[3] = {f1, f2, f3};
  if (updateUniformCache(location, floats, sizeof(floats))) gl().uniform3f(location, f1, f2, f3);
}

void GLProgram::setUniform4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
  GLfloat floats[4] = {f1, f2, f3, f4};
  if (updateUniformCache(location, floats, sizeof(floats))) gl().uniform4f(location, f1, f2, f3, f4);
}

// Bytes compared are 4 per float times count; setUniform4fv with count 2 compares 32 bytes.
void GLProgram::setUniform1fv(GLint location, const GLfloat* floats, unsigned int count) {
  if (updateUniformCache(location, floats, sizeof(GLfloat) * count)) {
    gl().uniform1fv(location, static_cast<GLsizei>(count), floats);
  }
}

void GLProgram::setUniform3fv(GLint location, const GLfloat* floats, unsigned int count) {
  if (updateUniformCache(location, floats, sizeof(GLfloat) * 3 * count)) {
    gl().uniform3fv(location, static_cast<GLsizei>(count), floats);
  }
}

void GLProgram::setUniform4fv(GLint location, const GLfloat* floats, unsigned int count) {
  if (updateUniformCache(location, floats, sizeof(GLfloat) * 4 * count)) {
    gl().uniform4fv(location, static_cast<GLsizei>(count), floats);
  }
}

// Each matrix is 9 floats, column-major. Transpose must be GL_FALSE under OpenGL ES 2.0.
void GLProgram::setUniformMatrix3fv(GLint location, const GLfloat* matrices, unsigned int count) {
  if (updateUniformCache(location, matrices, sizeof(GLfloat) * 9 * count)) {
    gl().uniformMatrix3fv(location, static_cast<GLsizei>(count), GL_FALSE, matrices);
  }
}

void GLProgram::setUniformMatrix4fv(GLint location, const GLfloat* matrices, unsigned int count) {
  if (updateUniformCache(location, matrices, sizeof(GLfloat) * 16 * count)) {
    gl().uniformMatrix4fv(location, static_cast<GLsizei>(count), GL_FALSE, matrices);
  }
}

// The projection is read even when MR_PMatrix is unused, because the MVP product below needs it
// too.
void GLProgram::applyBuiltinUniformsFor(const Mat4& modelView) {
  const RenderHooks& hooks = renderHooks();
  Mat4 projection = hooks.projectionMatrix();
  if (flags_ & FLAG_USES_P) setUniformMatrix4fv(builtinUniforms_[UNIFORM_P_MATRIX], projection.m, 1);
  if (flags_ & FLAG_USES_MV) setUniformMatrix4fv(builtinUniforms_[UNIFORM_MV_MATRIX], modelView.m, 1);
  if (flags_ & FLAG_USES_MVP) {
    Mat4 mvp;
    // Projection on the left, so vertices are transformed by the model-view matrix first.
    Mat4::multiply(projection, modelView, &mvp);
    setUniformMatrix4fv(builtinUniforms_[UNIFORM_MVP_MATRIX], mvp.m, 1);
  }
  if (flags_ & FLAG_USES_NORMAL) {
    // The normal matrix is the inverse-transpose of the model-view's upper 3x3, which keeps
    // normals perpendicular under non-uniform scale. With a scale of (2,1,1), the x component of a
    // normal is scaled by 1/2 rather than 2.
    Mat4 normal = modelView;
    normal.m[12] = normal.m[13] = normal.m[14] = 0.0f;
    normal.inverse();  // a singular matrix stays as it is
    normal.transpose();
    // Indices 0-2, 4-6 and 8-10 are the first three columns' top three rows in the column-major
    // 4x4.
    GLfloat normal3[9] = {normal.m[0], normal.m[1], normal.m[2], normal.m[4], normal.m[5],
                          normal.m[6], normal.m[8], normal.m[9], normal.m[10]};
    setUniformMatrix3fv(builtinUniforms_[UNIFORM_NORMAL_MATRIX], normal3, 1);
  }
  if (flags_ & FLAG_USES_TIME) {
    // Seconds derived from frame count times frame interval. For example, 120 frames at 1/60 s
    // give 2, so MR_Time becomes (0.2, 2, 4, 8) and MR_SinTime becomes (0.25, 0.5, 1, sin 2).
    auto time = static_cast<float>(static_cast<double>(hooks.totalFrames()) * hooks.animationInterval());
    setUniform4f(builtinUniforms_[UNIFORM_TIME], time / 10.0f, time, time * 2, time * 4);
    // The sine and cosine vectors repeat the time fractions in x to z and carry the trigonometric
    // value only in w.
    setUniform4f(builtinUniforms_[UNIFORM_SIN_TIME], time / 8.0f, time / 4.0f, time / 2.0f, std::sin(time));
    setUniform4f(builtinUniforms_[UNIFORM_COS_TIME], time / 8.0f, time / 4.0f, time / 2.0f, std::cos(time));
  }
  if (flags_ & FLAG_USES_RANDOM) {
    constexpr float kScale = 1.0f / 2147483648.0f;  // 2^-31: rand() results land in [0, 1)
    float r0 = static_cast<float>(rand()) * kScale;
    float r1 = static_cast<float>(rand()) * kScale;
    float r2 = static_cast<float>(rand()) * kScale;
    float r3 = static_cast<float>(rand()) * kScale;
    // Four fresh values per call, so this uniform is almost always resent despite the cache.
    setUniform4f(builtinUniforms_[UNIFORM_RANDOM01], r0, r1, r2, r3);
  }
}

// Reads the current model-view matrix from the render hooks at call time.
void GLProgram::applyBuiltinUniforms() {
  applyBuiltinUniformsFor(renderHooks().modelViewMatrix());
}

// A 160-byte buffer; snprintf truncates anything longer rather than overrunning it.
std::string GLProgram::getDescription() const {
  char buffer[160];
  std::snprintf(buffer, sizeof(buffer),
                "<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                reinterpret_cast<size_t>(this), static_cast<int>(program_), static_cast<int>(vertShader_),
                static_cast<int>(fragShader_));
  return buffer;
}

}  // namespace mirelo
