/*
 * Wraps a backend context handle and records the context current on each thread in a thread-local
 * pointer that only setCurrent changes. The engine first gives its colour renderbuffer storage
 * from a layer or from the window, which records the renderbuffer, its size and its alpha.
 * presentRenderbuffer then checks that this same renderbuffer is bound and either swaps the window
 * directly or has a FramePresenter, made on first use, copy it to the front. Extensions are read
 * once per context, making it current for the read when needed.
 */
#include "ioskit/GLContext.h"

#include <cstring>

#include "ioskit/GLLayer.h"
#include "ioskit/Log.h"
#include "ioskit/backend/Backend.h"
#include "ioskit/backend/FramePresenter.h"

namespace ioskit {
namespace {

thread_local GLContext* tCurrent = nullptr;

void drainErrors() {
  // Clears errors left by earlier calls, so that the glGetError after the next GL call reports
  // only that call. The loop stops after 16 reads at most.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

}  // namespace

std::unique_ptr<GLContext> GLContext::create(API api, GLContext* shareWith) {
  if (api != API::ES2) {
    log("GLContext: only OpenGL ES 2.0 contexts are offered (asked for %d)", static_cast<int>(api));
    return nullptr;
  }
  Backend* backend = Backend::get();
  if (!backend) return nullptr;
  void* native = backend->createContext(shareWith ? shareWith->native_ : nullptr);
  if (!native) return nullptr;
  std::unique_ptr<GLContext> context(new GLContext());
  context->native_ = native;
  return context;
}

GLContext::~GLContext() {
  Backend* backend = Backend::get();
  if (presenter_) {
    // The presenter's GL objects belong to this context: delete them with it current.
    GLContext* previous = tCurrent;
    if (setCurrent(this)) presenter_->releaseGL();
    presenter_.reset();
    // The previous context is restored unless it was this one, which is being destroyed; then
    // nothing is left current.
    setCurrent(previous == this ? nullptr : previous);
  }
  // Without a presenter this context may still be current on this thread, and tCurrent must not
  // keep pointing at a destroyed object.
  if (tCurrent == this) setCurrent(nullptr);
  if (backend) {
    // The backend is told first, while the native handle is still valid, and only then is the
    // handle destroyed.
    backend->contextDestroyed(*this);
    backend->destroyContext(native_);
  }
}

bool GLContext::setCurrent(GLContext* context) {
  Backend* backend = Backend::get();
  if (!backend) return false;
  if (!backend->makeCurrent(context ? context->native_ : nullptr)) {
    log("GLContext: cannot make the context current");
    return false;
  }
  // tCurrent changes only after the backend accepts, so a refused switch leaves the previous
  // record in place.
  tCurrent = context;
  return true;
}

GLContext* GLContext::current() {
  return tCurrent;
}

const gl::GLExtensions& GLContext::extensions() {
  if (!extensions_) {
    if (tCurrent != this) {
      // The extension string belongs to a context: read it with this one current.
      static const gl::GLExtensions none;
      // Makes this context current and re-enters to take the reading branch below, then restores
      // the previous context. If the switch fails, the shared empty set is returned and nothing is
      // cached, so a later call tries again.
      GLContext* previous = tCurrent;
      if (!setCurrent(this)) return none;
      extensions();
      setCurrent(previous);
      return *extensions_;
    }
    const char* names = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Functions come from the loader of the binding the context was made with (SDL's for a window).
    extensions_ = gl::GLExtensions::load(names, [](const char* name) -> void* {
      Backend* backend = Backend::get();
      return backend ? backend->procAddress(name) : nullptr;
    });
  }
  return *extensions_;
}

bool GLContext::renderbufferStorageFromLayer(GLenum target, GLLayer* layer) {
  if (tCurrent != this) {
    log("GLContext: renderbuffer storage needs the context current");
    return false;
  }
  GLint bound = 0;
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
  if (target != GL_RENDERBUFFER || bound == 0 || !layer) {
    log("GLContext: renderbuffer storage from a layer needs a bound renderbuffer and a layer");
    return false;
  }
  int width = layer->pixelWidth();
  int height = layer->pixelHeight();
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  // Both sides must be positive and within the driver's limit. For example, a 4096-pixel-wide
  // layer fails where GL_MAX_RENDERBUFFER_SIZE is 2048.
  if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
    log("GLContext: layer of %dx%d pixels cannot back a renderbuffer (limit %d)", width, height, maxSize);
    return false;
  }
  bool rgb565 = layer->drawableProperties().colorFormat == kColorFormatRGB565;
  GLenum format = rgb565 ? GL_RGB565 : GL_RGBA8_OES;
  // Without the 8-bit RGBA extension, an RGBA layer falls back to the 16-bit GL_RGBA4 format of
  // core ES 2.0.
  if (!rgb565 && !extensions().has("GL_OES_rgb8_rgba8")) format = GL_RGBA4;
  drainErrors();
  glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
  if (GLenum error = glGetError(); error != GL_NO_ERROR) {
    log("GLContext: renderbuffer storage of %dx%d failed (GL error 0x%04X)", width, height, error);
    return false;
  }
  // The renderbuffer, size and alpha recorded here are what presentRenderbuffer checks and copies.
  layerRenderbuffer_ = static_cast<GLuint>(bound);
  layerWidth_ = width;
  layerHeight_ = height;
  layerHasAlpha_ = !rgb565;
  return true;
}

bool GLContext::presentRenderbuffer(GLenum target) {
  if (tCurrent != this) {
    log("GLContext: present needs the context current");
    return false;
  }
  GLint bound = 0;
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
  // The bound name must be the one recorded at storage time, and glIsRenderbuffer refuses a name
  // that no longer names a renderbuffer.
  if (target != GL_RENDERBUFFER || bound == 0 || static_cast<GLuint>(bound) != layerRenderbuffer_ ||
      !glIsRenderbuffer(layerRenderbuffer_)) {
    log("GLContext: present needs the renderbuffer that has storage from a layer bound");
    return false;
  }
  Backend* backend = Backend::get();
  if (!backend) return false;
  // The presenter belongs to this context, which is why the destructor deletes its GL objects with
  // this context current.
  if (!presenter_) presenter_ = std::make_unique<FramePresenter>(extensions());
  // Drawn straight into the window: nothing to copy.
  GLint framebuffer = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  Backend::WindowDrawable window;
  // Holds only when framebuffer 0 is bound and the backend has a window. In every other case the
  // recorded renderbuffer is first copied to the front, and a failed copy presents nothing and is
  // not counted.
  const bool fromWindow = framebuffer == 0 && backend->windowDrawable(window);
  if (!fromWindow && !presenter_->copyToFront(layerRenderbuffer_, layerWidth_, layerHeight_, layerHasAlpha_))
    return false;
  backend->present(*this, fromWindow);
  ++presentedFrames_;
  return true;
}

bool GLContext::drawableFitsLayer(const Backend::WindowDrawable& window, int layerWidth, int layerHeight,
                                  bool layerHasAlpha, int depthBits, int stencilBits) {
  // For example, a 640x1136 window with 8 bits per channel, 24 depth bits and 8 stencil bits fits
  // a 640x1136 RGBA8 layer asking for 16 and 8. A 1136x640 window does not fit.
  if (layerWidth <= 0 || layerHeight <= 0 || window.width != layerWidth || window.height != layerHeight)
    return false;
  // Only the 8-bit formats: RGB565 frames would look different in a deeper window than when captured.
  if (!layerHasAlpha) return false;
  const bool rgba8 =
      window.redBits == 8 && window.greenBits == 8 && window.blueBits == 8 && window.alphaBits == 8;
  return rgba8 && window.depthBits >= depthBits && window.stencilBits >= stencilBits;
}

bool GLContext::renderbufferStorageFromWindow(GLenum target, GLLayer* layer, int depthBits, int stencilBits) {
  Backend* backend = Backend::get();
  Backend::WindowDrawable window;
  // Every unmet precondition returns false without logging and before any GL call.
  if (tCurrent != this || !backend || !layer || target != GL_RENDERBUFFER || !backend->windowDrawable(window))
    return false;
  GLint bound = 0;
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
  const bool rgb565 = layer->drawableProperties().colorFormat == kColorFormatRGB565;
  if (bound == 0 ||
      !drawableFitsLayer(window, layer->pixelWidth(), layer->pixelHeight(), !rgb565, depthBits, stencilBits))
    return false;
  // Only the window's framebuffer is drawn into; a full-size renderbuffer would be memory for nothing.
  drainErrors();
  glRenderbufferStorage(GL_RENDERBUFFER, extensions().has("GL_OES_rgb8_rgba8") ? GL_RGBA8_OES : GL_RGBA4, 1,
                        1);
  if (glGetError() != GL_NO_ERROR) return false;
  layerRenderbuffer_ = static_cast<GLuint>(bound);
  layerWidth_ = layer->pixelWidth();
  layerHeight_ = layer->pixelHeight();
  // This is always true here, because drawableFitsLayer accepts only layers with alpha.
  layerHasAlpha_ = true;
  return true;
}

}  // namespace ioskit
