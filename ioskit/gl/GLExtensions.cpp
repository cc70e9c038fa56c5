/*
 * Builds the table of extension functions for one GL context. load takes the context's extension
 * string and a name-to-pointer loader, checks each of four extensions with has, then resolves each
 * of its functions. A flag is set only when the name is listed and every resolve succeeded;
 * otherwise that group's pointers are reset to null, so a half-resolved group never leaks out.
 * current hands out the table held by the current GLContext, or a static empty table whose flags
 * are all false.
 */
#include "ioskit/gl/GLExtensions.h"

#include <EGL/egl.h>

#include "ioskit/GLContext.h"

namespace ioskit::gl {
namespace {

template <class F>
bool resolve(GLExtensions::ProcLoader loader, const char* name, F& out) {
  // Stores whatever the loader returns, cast to the function type, and reports whether it was
  // non-null; a failed lookup still writes null into out.
  out = reinterpret_cast<F>(loader(name));
  return out != nullptr;
}

}  // namespace

bool GLExtensions::has(std::string_view name) const {
  // An empty name, or one containing a space, can never be one whole entry of the space-separated
  // list, so it is refused before searching.
  if (name.empty() || name.find(' ') != std::string_view::npos) return false;
  std::string_view all = extensionString;
  size_t pos = 0;
  // A hit counts only when bounded by the string's ends or by spaces. For example, searching for
  // "GL_OES_mapbuffer" in "GL_OES_mapbuffer_x GL_OES_mapbuffer" first hits at 0 and fails endOk
  // because '_' follows; the search then resumes after that hit and matches the second entry.
  while ((pos = all.find(name, pos)) != std::string_view::npos) {
    bool startOk = pos == 0 || all[pos - 1] == ' ';
    size_t end = pos + name.size();
    bool endOk = end == all.size() || all[end] == ' ';
    if (startOk && endOk) return true;
    pos = end;
  }
  return false;
}

GLExtensions GLExtensions::load(const char* extensionString, ProcLoader loader) {
  GLExtensions t;
  t.extensionString = extensionString ? extensionString : "";
  // Without a loader nothing can be resolved, so the table keeps only the string and every flag
  // stays false.
  if (!loader) return t;

  if (t.has("GL_OES_vertex_array_object")) {
    bool ok = resolve(loader, "glGenVertexArraysOES", t.genVertexArraysOES);
    // &= keeps going after a failure, so every pointer of the group is still written and then
    // cleared below when the group is off.
    ok &= resolve(loader, "glBindVertexArrayOES", t.bindVertexArrayOES);
    ok &= resolve(loader, "glDeleteVertexArraysOES", t.deleteVertexArraysOES);
    ok &= resolve(loader, "glIsVertexArrayOES", t.isVertexArrayOES);
    t.vertexArrayObject = ok;
  }
  // When the name was not listed the pointers are already null; the reset matters after a partial
  // resolve, which leaves some of them set.
  if (!t.vertexArrayObject) {
    t.genVertexArraysOES = nullptr, t.bindVertexArrayOES = nullptr;
    t.deleteVertexArraysOES = nullptr, t.isVertexArrayOES = nullptr;
  }

  if (t.has("GL_OES_mapbuffer")) {
    bool ok = resolve(loader, "glMapBufferOES", t.mapBufferOES);
    ok &= resolve(loader, "glUnmapBufferOES", t.unmapBufferOES);
    ok &= resolve(loader, "glGetBufferPointervOES", t.getBufferPointervOES);
    t.mapBuffer = ok;
  }
  if (!t.mapBuffer) t.mapBufferOES = nullptr, t.unmapBufferOES = nullptr, t.getBufferPointervOES = nullptr;

  if (t.has("GL_EXT_discard_framebuffer")) {
    t.discardFramebuffer = resolve(loader, "glDiscardFramebufferEXT", t.discardFramebufferEXT);
  }
  if (!t.discardFramebuffer) t.discardFramebufferEXT = nullptr;

  if (t.has("GL_APPLE_framebuffer_multisample")) {
    bool ok = resolve(loader, "glRenderbufferStorageMultisampleAPPLE", t.renderbufferStorageMultisampleAPPLE);
    ok &= resolve(loader, "glResolveMultisampleFramebufferAPPLE", t.resolveMultisampleFramebufferAPPLE);
    t.appleFramebufferMultisample = ok;
  }
  if (!t.appleFramebufferMultisample) {
    t.renderbufferStorageMultisampleAPPLE = nullptr, t.resolveMultisampleFramebufferAPPLE = nullptr;
  }
  return t;
}

const GLExtensions& GLExtensions::current() {
  // The fallback table is built once and lives for the process, so the returned reference stays
  // valid.
  static const GLExtensions none;
  GLContext* context = GLContext::current();
  return context ? context->extensions() : none;
}

}  // namespace ioskit::gl
