#pragma once

// The GL call table: every OpenGL ES 2.0 call the engine makes goes through `mirelo::gl()`.
//
//   gl().bindTexture(GL_TEXTURE_2D, name);      // instead of glBindTexture(GL_TEXTURE_2D, name)
//
// `GLFunctions` is a plain struct of function pointers. A default-constructed table points at the real
// libGLESv2 entry points; the extension entries (vertex-array objects, buffer mapping, framebuffer discard)
// point at small forwarders that call through the current context's extension table
// (ioskit::gl::GLExtensions) and do nothing (or return 0 / null) when the extension is absent, so a caller
// never jumps through a null pointer.
//
// Tests swap the table to see or steer the calls without a GL context:
//
//   GLFunctions recording;                          // start from the real table (or from a recorder)
//   recording.bindTexture = [](GLenum, GLuint) { ++binds; };
//   ScopedGLFunctions scope(recording);             // installed until the scope ends
//
// tests/support/RecordingGL.h builds a table whose every entry records its call as text
// ("glBindTexture(3553, 5)"); later renderer tests use it the same way.
//
// The list below is the single source of the table: MIRELO_GL_CORE_FUNCTIONS(X) calls
// X(return type, member, GL symbol, (parameters)) for each core entry, MIRELO_GL_EXTENSION_FUNCTIONS(X)
// likewise for the extension entries. To use a further GL function, add a line to the list; the struct,
// its defaults and the recorder follow from it.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

// clang-format off
#define MIRELO_GL_CORE_FUNCTIONS(X)                                                                     \
  X(void, activeTexture, glActiveTexture, (GLenum texture))                                              \
  X(void, attachShader, glAttachShader, (GLuint program, GLuint shader))                                 \
  X(void, bindAttribLocation, glBindAttribLocation, (GLuint program, GLuint index, const GLchar* name))   \
  X(void, bindBuffer, glBindBuffer, (GLenum target, GLuint buffer))                                      \
  X(void, bindFramebuffer, glBindFramebuffer, (GLenum target, GLuint framebuffer))                       \
  X(void, bindRenderbuffer, glBindRenderbuffer, (GLenum target, GLuint renderbuffer))                    \
  X(void, bindTexture, glBindTexture, (GLenum target, GLuint texture))                                   \
  X(void, blendFunc, glBlendFunc, (GLenum sfactor, GLenum dfactor))                                      \
  X(void, bufferData, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))    \
  X(void, bufferSubData, glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size,              \
                                           const void* data))                                            \
  X(void, clear, glClear, (GLbitfield mask))                                                             \
  X(void, clearColor, glClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))           \
  X(void, clearDepthf, glClearDepthf, (GLfloat d))                                                       \
  X(void, clearStencil, glClearStencil, (GLint s))                                                       \
  X(void, colorMask, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha))     \
  X(void, compileShader, glCompileShader, (GLuint shader))                                               \
  X(void, compressedTexImage2D, glCompressedTexImage2D, (GLenum target, GLint level,                     \
      GLenum internalformat, GLsizei width, GLsizei height, GLint border, GLsizei imageSize,              \
      const void* data))                                                                                 \
  X(GLuint, createProgram, glCreateProgram, (void))                                                      \
  X(GLuint, createShader, glCreateShader, (GLenum type))                                                 \
  X(void, cullFace, glCullFace, (GLenum mode))                                                           \
  X(void, deleteBuffers, glDeleteBuffers, (GLsizei n, const GLuint* buffers))                            \
  X(void, deleteProgram, glDeleteProgram, (GLuint program))                                              \
  X(void, deleteShader, glDeleteShader, (GLuint shader))                                                 \
  X(void, deleteTextures, glDeleteTextures, (GLsizei n, const GLuint* textures))                         \
  X(void, depthFunc, glDepthFunc, (GLenum func))                                                         \
  X(void, depthMask, glDepthMask, (GLboolean flag))                                                      \
  X(void, disable, glDisable, (GLenum cap))                                                              \
  X(void, disableVertexAttribArray, glDisableVertexAttribArray, (GLuint index))                          \
  X(void, drawArrays, glDrawArrays, (GLenum mode, GLint first, GLsizei count))                           \
  X(void, drawElements, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices))  \
  X(void, enable, glEnable, (GLenum cap))                                                                \
  X(void, enableVertexAttribArray, glEnableVertexAttribArray, (GLuint index))                            \
  X(void, finish, glFinish, (void))                                                                      \
  X(void, flush, glFlush, (void))                                                                        \
  X(void, genBuffers, glGenBuffers, (GLsizei n, GLuint* buffers))                                        \
  X(void, generateMipmap, glGenerateMipmap, (GLenum target))                                             \
  X(void, genTextures, glGenTextures, (GLsizei n, GLuint* textures))                                     \
  X(void, getActiveAttrib, glGetActiveAttrib, (GLuint program, GLuint index, GLsizei bufSize,            \
      GLsizei* length, GLint* size, GLenum* type, GLchar* name))                                         \
  X(void, getActiveUniform, glGetActiveUniform, (GLuint program, GLuint index, GLsizei bufSize,          \
      GLsizei* length, GLint* size, GLenum* type, GLchar* name))                                         \
  X(GLint, getAttribLocation, glGetAttribLocation, (GLuint program, const GLchar* name))                 \
  X(void, getBooleanv, glGetBooleanv, (GLenum pname, GLboolean* data))                                   \
  X(GLenum, getError, glGetError, (void))                                                                \
  X(void, getFloatv, glGetFloatv, (GLenum pname, GLfloat* data))                                         \
  X(void, getIntegerv, glGetIntegerv, (GLenum pname, GLint* data))                                       \
  X(void, getProgramInfoLog, glGetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei* length,     \
      GLchar* infoLog))                                                                                  \
  X(void, getProgramiv, glGetProgramiv, (GLuint program, GLenum pname, GLint* params))                   \
  X(void, getShaderInfoLog, glGetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei* length,        \
      GLchar* infoLog))                                                                                  \
  X(void, getShaderiv, glGetShaderiv, (GLuint shader, GLenum pname, GLint* params))                      \
  X(void, getShaderSource, glGetShaderSource, (GLuint shader, GLsizei bufSize, GLsizei* length,          \
      GLchar* source))                                                                                   \
  X(const GLubyte*, getString, glGetString, (GLenum name))                                               \
  X(GLint, getUniformLocation, glGetUniformLocation, (GLuint program, const GLchar* name))               \
  X(GLboolean, isEnabled, glIsEnabled, (GLenum cap))                                                     \
  X(void, lineWidth, glLineWidth, (GLfloat width))                                                       \
  X(void, linkProgram, glLinkProgram, (GLuint program))                                                  \
  X(void, pixelStorei, glPixelStorei, (GLenum pname, GLint param))                                       \
  X(void, readPixels, glReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,     \
      GLenum type, void* pixels))                                                                        \
  X(void, scissor, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height))                         \
  X(void, shaderSource, glShaderSource, (GLuint shader, GLsizei count, const GLchar* const* string,      \
      const GLint* length))                                                                              \
  X(void, stencilFunc, glStencilFunc, (GLenum func, GLint ref, GLuint mask))                             \
  X(void, stencilMask, glStencilMask, (GLuint mask))                                                     \
  X(void, stencilOp, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass))                             \
  X(void, texImage2D, glTexImage2D, (GLenum target, GLint level, GLint internalformat, GLsizei width,    \
      GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels))                      \
  X(void, texParameteri, glTexParameteri, (GLenum target, GLenum pname, GLint param))                    \
  X(void, texSubImage2D, glTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset,     \
      GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels))                    \
  X(void, uniform1f, glUniform1f, (GLint location, GLfloat v0))                                          \
  X(void, uniform1fv, glUniform1fv, (GLint location, GLsizei count, const GLfloat* value))               \
  X(void, uniform1i, glUniform1i, (GLint location, GLint v0))                                            \
  X(void, uniform2f, glUniform2f, (GLint location, GLfloat v0, GLfloat v1))                              \
  X(void, uniform3f, glUniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2))                  \
  X(void, uniform3fv, glUniform3fv, (GLint location, GLsizei count, const GLfloat* value))               \
  X(void, uniform4f, glUniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3))      \
  X(void, uniform4fv, glUniform4fv, (GLint location, GLsizei count, const GLfloat* value))               \
  X(void, uniformMatrix3fv, glUniformMatrix3fv, (GLint location, GLsizei count, GLboolean transpose,     \
      const GLfloat* value))                                                                             \
  X(void, uniformMatrix4fv, glUniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose,     \
      const GLfloat* value))                                                                             \
  X(void, useProgram, glUseProgram, (GLuint program))                                                    \
  X(void, vertexAttribPointer, glVertexAttribPointer, (GLuint index, GLint size, GLenum type,            \
      GLboolean normalized, GLsizei stride, const void* pointer))                                        \
  X(void, viewport, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height))

#define MIRELO_GL_EXTENSION_FUNCTIONS(X)                                                                \
  X(void, genVertexArraysOES, glGenVertexArraysOES, (GLsizei n, GLuint* arrays))                         \
  X(void, bindVertexArrayOES, glBindVertexArrayOES, (GLuint array))                                      \
  X(void, deleteVertexArraysOES, glDeleteVertexArraysOES, (GLsizei n, const GLuint* arrays))             \
  X(void*, mapBufferOES, glMapBufferOES, (GLenum target, GLenum access))                                 \
  X(GLboolean, unmapBufferOES, glUnmapBufferOES, (GLenum target))                                        \
  X(void, discardFramebufferEXT, glDiscardFramebufferEXT, (GLenum target, GLsizei numAttachments,        \
      const GLenum* attachments))
// clang-format on

namespace mirelo {

namespace detail {
// Forwarders for the extension entries: call the current context's extension function when it is offered.
#define MIRELO_GL_DECLARE_FORWARDER(ret, member, symbol, params) ret GL_APIENTRY member params;
MIRELO_GL_EXTENSION_FUNCTIONS(MIRELO_GL_DECLARE_FORWARDER)
#undef MIRELO_GL_DECLARE_FORWARDER
}  // namespace detail

struct GLFunctions {
#define MIRELO_GL_CORE_MEMBER(ret, member, symbol, params) ret(GL_APIENTRY* member) params = ::symbol;
#define MIRELO_GL_EXTENSION_MEMBER(ret, member, symbol, params) \
  ret(GL_APIENTRY* member) params = detail::member;
  MIRELO_GL_CORE_FUNCTIONS(MIRELO_GL_CORE_MEMBER)
  MIRELO_GL_EXTENSION_FUNCTIONS(MIRELO_GL_EXTENSION_MEMBER)
#undef MIRELO_GL_CORE_MEMBER
#undef MIRELO_GL_EXTENSION_MEMBER
};

// The table every engine GL call goes through.
GLFunctions& gl();

// Installs a table for the lifetime of the scope and puts the previous one back afterwards.
class ScopedGLFunctions {
 public:
  explicit ScopedGLFunctions(const GLFunctions& table) : saved_(gl()) { gl() = table; }
  ~ScopedGLFunctions() { gl() = saved_; }
  ScopedGLFunctions(const ScopedGLFunctions&) = delete;
  ScopedGLFunctions& operator=(const ScopedGLFunctions&) = delete;

 private:
  GLFunctions saved_;
};

// Reads and discards every pending GL error, so that a following glGetError reports only what the call
// being checked did. Bounded: a lost context can report errors for ever.
void drainGLErrors();

}  // namespace mirelo
