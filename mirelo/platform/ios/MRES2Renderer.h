#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <string>

namespace ioskit {
class GLContext;
class GLLayer;
}  // namespace ioskit

namespace mirelo {

// The GL surface of the OpenGL view: its ES 2.0 context, the default framebuffer with its colour
// renderbuffer (storage from the layer) and an optional depth (and stencil) renderbuffer. Where the
// window's own framebuffer has the layer's pixel size and the formats asked for, frames are drawn into it
// instead, so that presenting them costs no copy.
class MRES2Renderer {
 public:
  // Null when no ES 2.0 context can be made current.
  static std::unique_ptr<MRES2Renderer> create(GLenum depthFormat, GLenum pixelFormat,
                                               ioskit::GLContext* sharegroup, bool multiSampling,
                                               unsigned int requestedSamples);
  ~MRES2Renderer();
  MRES2Renderer(const MRES2Renderer&) = delete;
  MRES2Renderer& operator=(const MRES2Renderer&) = delete;

  // Gives the colour renderbuffer the layer's pixel size and (re)allocates the depth buffer; true when the
  // framebuffer is complete. Leaves the framebuffer that frames are drawn into bound.
  bool resizeFromLayer(ioskit::GLLayer* layer);

  int backingWidth() const { return backingWidth_; }
  int backingHeight() const { return backingHeight_; }
  ioskit::GLContext* context() const { return context_.get(); }
  GLuint defaultFramebuffer() const { return defaultFramebuffer_; }
  // Whether frames go straight into the window's framebuffer (framebuffer 0) rather than the default one.
  bool drawsIntoWindow() const { return drawsIntoWindow_; }
  GLuint colorRenderbuffer() const { return colorRenderbuffer_; }
  GLuint depthBuffer() const { return depthBuffer_; }
  GLuint msaaFramebuffer() const { return msaaFramebuffer_; }
  GLuint msaaColorbuffer() const { return msaaColorbuffer_; }
  bool isMultiSampling() const { return multiSampling_; }
  GLenum depthFormat() const { return depthFormat_; }
  std::string description() const;

 private:
  MRES2Renderer() = default;
  bool init(GLenum depthFormat, GLenum pixelFormat, ioskit::GLContext* sharegroup, bool multiSampling,
            unsigned int requestedSamples);

  int backingWidth_ = 0;
  int backingHeight_ = 0;
  unsigned int samplesToUse_ = 0;
  bool multiSampling_ = false;
  GLenum depthFormat_ = 0;
  GLenum pixelFormat_ = 0;
  GLuint defaultFramebuffer_ = 0;
  GLuint colorRenderbuffer_ = 0;
  GLuint depthBuffer_ = 0;
  GLuint msaaFramebuffer_ = 0;
  GLuint msaaColorbuffer_ = 0;
  bool drawsIntoWindow_ = false;
  std::unique_ptr<ioskit::GLContext> context_;
};

// Prints a pending GL error as "OpenGL error 0x%04X in %s %d".
void printGLError(const char* where, int line);

}  // namespace mirelo
