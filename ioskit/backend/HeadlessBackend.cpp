/*
 * Brings up EGL with no window: a surfaceless display, a check that contexts can be current
 * without a surface, and a configuration unless configless contexts are offered. The other members
 * then create, destroy and bind ES 2.0 contexts on that display with no surface. start must
 * succeed first, since they all use display_ and config_.
 */
#include "ioskit/backend/HeadlessBackend.h"

#include <EGL/eglext.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ioskit/Log.h"

namespace ioskit {
namespace {

// Matches whole names in a space-separated list. Padding both sides with spaces keeps "EGL_a" from
// matching inside "EGL_a_b". A null list matches nothing.
bool listed(const char* names, const char* name) {
  if (!names) return false;
  std::string all = std::string(" ") + names + " ";
  return all.find(std::string(" ") + name + " ") != std::string::npos;
}

}  // namespace

bool HeadlessBackend::start() {
  // Queried without a display, this lists client extensions. It can be null where those are
  // unsupported, which listed treats as empty.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay && listed(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  } else {
    // Fallback for drivers without the platform extension: Mesa picks its platform for
    // eglGetDisplay from EGL_PLATFORM.
    setenv("EGL_PLATFORM", "surfaceless", 1);
    display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  }
  EGLint major = 0, minor = 0;
  if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
    log("headless: no surfaceless EGL display (EGL error 0x%04X)", eglGetError());
    return false;
  }
  const char* extensions = eglQueryString(display_, EGL_EXTENSIONS);
  if (!listed(extensions, "EGL_KHR_surfaceless_context")) {
    log("headless: the EGL display cannot make a context current without a surface");
    return false;
  }
  eglBindAPI(EGL_OPENGL_ES_API);
  // A configuration is chosen only when configless contexts are not offered. Otherwise config_
  // stays null and createContext passes EGL_NO_CONFIG_KHR.
  if (!listed(extensions, "EGL_KHR_no_config_context")) {
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(display_, attributes, &config_, 1, &count) || count == 0) {
      log("headless: no EGL configuration for OpenGL ES 2.0");
      return false;
    }
  }
  return true;
}

void* HeadlessBackend::createContext(void* shareWith) {
  const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext share = shareWith ? static_cast<EGLContext>(shareWith) : EGL_NO_CONTEXT;
  EGLContext context = eglCreateContext(display_, config_ ? config_ : EGL_NO_CONFIG_KHR, share, attributes);
  if (context == EGL_NO_CONTEXT) {
    log("headless: cannot create an OpenGL ES 2.0 context (EGL error 0x%04X)", eglGetError());
    return nullptr;
  }
  return context;
}

void HeadlessBackend::destroyContext(void* context) {
  if (context) eglDestroyContext(display_, static_cast<EGLContext>(context));
}

bool HeadlessBackend::makeCurrent(void* context) {
  // A null context unbinds whatever is current on this thread.
  return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE,
                        context ? static_cast<EGLContext>(context) : EGL_NO_CONTEXT) == EGL_TRUE;
}

void* HeadlessBackend::procAddress(const char* name) {
  return reinterpret_cast<void*>(eglGetProcAddress(name));
}

}  // namespace ioskit
