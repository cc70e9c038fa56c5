#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <string>
#include <string_view>

namespace ioskit::gl {

// The GL extension functions the engine calls, resolved through eglGetProcAddress into one table.
// An extension counts as present only when its name is listed in the context's extension string and every
// function it needs resolved; otherwise its flag is false and its pointers are null, so that nothing calls a
// function the driver hands out for an extension it does not offer (Mesa does so for
// glRenderbufferStorageMultisampleAPPLE).
struct GLExtensions {
  using ProcLoader = void* (*)(const char* name);

  // GL_OES_vertex_array_object
  bool vertexArrayObject = false;
  PFNGLGENVERTEXARRAYSOESPROC genVertexArraysOES = nullptr;
  PFNGLBINDVERTEXARRAYOESPROC bindVertexArrayOES = nullptr;
  PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArraysOES = nullptr;
  PFNGLISVERTEXARRAYOESPROC isVertexArrayOES = nullptr;
  // GL_OES_mapbuffer
  bool mapBuffer = false;
  PFNGLMAPBUFFEROESPROC mapBufferOES = nullptr;
  PFNGLUNMAPBUFFEROESPROC unmapBufferOES = nullptr;
  PFNGLGETBUFFERPOINTERVOESPROC getBufferPointervOES = nullptr;
  // GL_EXT_discard_framebuffer
  bool discardFramebuffer = false;
  PFNGLDISCARDFRAMEBUFFEREXTPROC discardFramebufferEXT = nullptr;
  // GL_APPLE_framebuffer_multisample
  bool appleFramebufferMultisample = false;
  PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC renderbufferStorageMultisampleAPPLE = nullptr;
  PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC resolveMultisampleFramebufferAPPLE = nullptr;

  // The extension string the table was built from.
  std::string extensionString;

  // Whether the name is one of the space-separated names of the string (whole names only).
  bool has(std::string_view name) const;

  // Builds the table from an extension string and a function loader (eglGetProcAddress for real).
  static GLExtensions load(const char* extensionString, ProcLoader loader);
  // The table of the current GLContext (built on first use); an empty table when no context is current.
  static const GLExtensions& current();
};

}  // namespace ioskit::gl
