#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <optional>

#include "ioskit/backend/Backend.h"
#include "ioskit/gl/GLExtensions.h"

namespace ioskit {

class FramePresenter;
class GLLayer;

// An OpenGL ES 2.0 rendering context (surfaceless EGL on Mesa in headless mode; in sdl mode the window's,
// through whichever binding presents fastest there). The engine draws into a framebuffer of its own;
// renderbufferStorageFromLayer gives that framebuffer's colour renderbuffer storage of the layer's pixel
// size, and presentRenderbuffer shows it: in the window (a textured quad, every GL state it touches
// restored) or, headless, as the captured frame. Where the window's own framebuffer can stand in for the
// layer (windowCanShowLayer), the engine draws there instead and presenting is a swap without a copy.
class GLContext {
 public:
  enum class API { ES1 = 1, ES2 = 2, ES3 = 3 };

  // Null (logged) for any API but ES2, when the backend cannot start or the driver refuses.
  // shareWith (or null) shares textures, buffers and programs with the new context.
  static std::unique_ptr<GLContext> create(API api, GLContext* shareWith = nullptr);
  ~GLContext();
  GLContext(const GLContext&) = delete;
  GLContext& operator=(const GLContext&) = delete;

  // Makes a context (or none) current on this thread; false (logged) when the driver refuses.
  static bool setCurrent(GLContext* context);
  static GLContext* current();

  API api() const { return API::ES2; }

  // Allocates storage for the renderbuffer bound to target (GL_RENDERBUFFER) at the layer's pixel size,
  // in its drawable's colour format (RGB565 or RGBA8). This context must be current. False (logged) for
  // no bound renderbuffer, an empty or oversized layer, or a GL error.
  bool renderbufferStorageFromLayer(GLenum target, GLLayer* layer);
  // Shows the bound renderbuffer, which must be the one given storage from a layer. False (logged)
  // otherwise. The GL state the engine sees afterwards is the one it had.
  // With the window's framebuffer (0) bound, the frame drawn there is swapped onto the screen as it is.
  bool presentRenderbuffer(GLenum target);

  // Makes the window's own framebuffer (framebuffer 0) the layer's drawable, when it can hold the layer:
  // a window whose drawable has the layer's pixel size, exactly its 8-bit colour channels (alpha included)
  // and at least depthBits and stencilBits. Frames are then drawn into framebuffer 0 and presenting the
  // bound renderbuffer swaps the window; the renderbuffer itself only gets a token 1x1 storage, since it is
  // never drawn into. False, with nothing changed, headless, for RGB565 and for any other window.
  bool renderbufferStorageFromWindow(GLenum target, GLLayer* layer, int depthBits, int stencilBits);
  static bool drawableFitsLayer(const Backend::WindowDrawable& window, int layerWidth, int layerHeight,
                                bool layerHasAlpha, int depthBits, int stencilBits);

  unsigned long presentedFrames() const { return presentedFrames_; }

  const gl::GLExtensions& extensions();

  // For the backends.
  void* nativeHandle() const { return native_; }
  FramePresenter* presenter() const { return presenter_.get(); }

 private:
  GLContext() = default;

  void* native_ = nullptr;
  std::unique_ptr<FramePresenter> presenter_;
  std::optional<gl::GLExtensions> extensions_;
  GLuint layerRenderbuffer_ = 0;
  int layerWidth_ = 0;
  int layerHeight_ = 0;
  bool layerHasAlpha_ = true;
  unsigned long presentedFrames_ = 0;
};

}  // namespace ioskit
