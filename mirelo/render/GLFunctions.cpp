#include "mirelo/render/GLFunctions.h"

#include "ioskit/gl/GLExtensions.h"

namespace mirelo {

namespace detail {

void GL_APIENTRY genVertexArraysOES(GLsizei n, GLuint* arrays) {
  const auto& ext = ioskit::gl::GLExtensions::current();
  if (ext.genVertexArraysOES) {
    ext.genVertexArraysOES(n, arrays);
  } else {
    for (GLsizei i = 0; arrays && i < n; ++i) arrays[i] = 0;
  }
}

void GL_APIENTRY bindVertexArrayOES(GLuint array) {
  const auto& ext = ioskit::gl::GLExtensions::current();
  if (ext.bindVertexArrayOES) ext.bindVertexArrayOES(array);
}

void GL_APIENTRY deleteVertexArraysOES(GLsizei n, const GLuint* arrays) {
  const auto& ext = ioskit::gl::GLExtensions::current();
  if (ext.deleteVertexArraysOES) ext.deleteVertexArraysOES(n, arrays);
}

void* GL_APIENTRY mapBufferOES(GLenum target, GLenum access) {
  const auto& ext = ioskit::gl::GLExtensions::current();
  return ext.mapBufferOES ? ext.mapBufferOES(target, access) : nullptr;
}

GLboolean GL_APIENTRY unmapBufferOES(GLenum target) {
  const auto& ext = ioskit::gl::GLExtensions::current();
  return ext.unmapBufferOES ? ext.unmapBufferOES(target) : GL_FALSE;
}

void GL_APIENTRY discardFramebufferEXT(GLenum target, GLsizei numAttachments, const GLenum* attachments) {
  const auto& ext = ioskit::gl::GLExtensions::current();
  if (ext.discardFramebufferEXT) ext.discardFramebufferEXT(target, numAttachments, attachments);
}

}  // namespace detail

GLFunctions& gl() {
  static GLFunctions table;
  return table;
}

void drainGLErrors() {
  // GL keeps at most one flag per error kind; a handful of reads empties it. More than that means the
  // context is lost and keeps answering GL_CONTEXT_LOST-like codes.
  for (int i = 0; i < 16 && gl().getError() != GL_NO_ERROR; ++i) {
  }
}

}  // namespace mirelo
