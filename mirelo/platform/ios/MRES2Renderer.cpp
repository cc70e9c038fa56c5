/*
 * Sets up and resizes the OpenGL ES 2.0 drawing surface of the iOS view. create makes an ES 2.0
 * context current and generates the default framebuffer with its colour renderbuffer, plus an MSAA
 * framebuffer when multisampling passes the extension check. resizeFromLayer makes no context
 * current itself; it then gives the buffers storage at the layer's pixel size and chooses between
 * drawing into the window's framebuffer and the default one. The destructor deletes every GL name
 * with its own context current, then restores the caller's context. A GL name that fails to
 * generate ends the process through failPrecondition.
 */
#include "mirelo/platform/ios/MRES2Renderer.h"

#include <GLES2/gl2ext.h>

#include <cstdio>
#include <cstdlib>

#include "ioskit/GLContext.h"
#include "ioskit/GLLayer.h"
#include "ioskit/gl/GLExtensions.h"
#include "mirelo/foundation/Log.h"

namespace mirelo {

namespace {

// A platform precondition the engine cannot run without: the message, then the end of the process.
[[noreturn]] void failPrecondition(const char* message) {
  logMessage("%s", message);
  std::abort();
}

}  // namespace

// glGetError returns one pending error per call and clears it, so only that one is printed and any
// others wait for the next check. The flush makes the line appear at once, even if the process
// aborts right after.
void printGLError(const char* where, int line) {
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    std::printf("OpenGL error 0x%04X in %s %d\n", error, where, line);
    std::fflush(stdout);
  }
}

std::unique_ptr<MRES2Renderer> MRES2Renderer::create(GLenum depthFormat, GLenum pixelFormat,
                                                     ioskit::GLContext* sharegroup, bool multiSampling,
                                                     unsigned int requestedSamples) {
  // init fails only after resetting the context, so destroying a failed renderer here runs the
  // destructor's early return and touches no GL state.
  std::unique_ptr<MRES2Renderer> renderer(new MRES2Renderer());
  if (!renderer->init(depthFormat, pixelFormat, sharegroup, multiSampling, requestedSamples)) return nullptr;
  return renderer;
}

bool MRES2Renderer::init(GLenum depthFormat, GLenum pixelFormat, ioskit::GLContext* sharegroup,
                         bool multiSampling, unsigned int requestedSamples) {
  // The context is made current before any GL call, because every glGen and glBind below acts on
  // the current context.
  context_ = ioskit::GLContext::create(ioskit::GLContext::API::ES2, sharegroup);
  if (!context_ || !ioskit::GLContext::setCurrent(context_.get())) {
    context_.reset();
    return false;
  }
  depthFormat_ = depthFormat;
  pixelFormat_ = pixelFormat;
  multiSampling_ = multiSampling;
  // Multisampling needs the resolve extension; without it the surface is drawn single-sampled.
  if (multiSampling_ && !context_->extensions().appleFramebufferMultisample) {
    logMessage("Multisampling is not available; drawing without it");
    multiSampling_ = false;
  }

  // glGenFramebuffers never hands out zero as a name, so zero here means generation failed.
  glGenFramebuffers(1, &defaultFramebuffer_);
  if (!defaultFramebuffer_) failPrecondition("Can't create default frame buffer");
  glGenRenderbuffers(1, &colorRenderbuffer_);
  if (!colorRenderbuffer_) failPrecondition("Can't create default render buffer");
  glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
  // The colour renderbuffer is attached now but has no storage yet; resizeFromLayer decides where
  // its storage comes from.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRenderbuffer_);

  if (multiSampling_) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES_APPLE, &maxSamples);
    // Caps the requested sample count at the device maximum, reading a non-positive maximum as 0.
    // For example, a maximum of 4 with 8 requested gives 4, and 2 requested gives 2.
    samplesToUse_ = std::min(static_cast<unsigned int>(maxSamples > 0 ? maxSamples : 0), requestedSamples);
    glGenFramebuffers(1, &msaaFramebuffer_);
    if (!msaaFramebuffer_) failPrecondition("Can't create default MSAA frame buffer");
    // Leaves the MSAA framebuffer bound when multisampling, otherwise the default framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer_);
  }
  printGLError(
      "-[MRES2Renderer "
      "initWithDepthFormat:withPixelFormat:withSharegroup:withMultiSampling:withNumberOfSamples:]",
      __LINE__);
  return true;
}

MRES2Renderer::~MRES2Renderer() {
  // Without a context, init failed before generating any names, so there is nothing to delete.
  if (!context_) return;
  // The names are deleted with the context they were generated in made current.
  ioskit::GLContext* previous = ioskit::GLContext::current();
  ioskit::GLContext::setCurrent(context_.get());
  // The deleters skip names that were never generated and zero each one, so a second pass would
  // delete nothing.
  auto deleteFramebuffer = [](GLuint& name) {
    if (name) glDeleteFramebuffers(1, &name);
    name = 0;
  };
  auto deleteRenderbuffer = [](GLuint& name) {
    if (name) glDeleteRenderbuffers(1, &name);
    name = 0;
  };
  deleteFramebuffer(defaultFramebuffer_);
  deleteRenderbuffer(colorRenderbuffer_);
  deleteRenderbuffer(depthBuffer_);
  deleteFramebuffer(msaaFramebuffer_);
  deleteRenderbuffer(msaaColorbuffer_);
  // context_ is destroyed right after this body. If it was the current context, nothing is left
  // current; otherwise the caller's context comes back.
  ioskit::GLContext::setCurrent(previous == context_.get() ? nullptr : previous);
}

bool MRES2Renderer::resizeFromLayer(ioskit::GLLayer* layer) {
  glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
  // Where the window's own framebuffer has the layer's pixel size and the formats asked for, it is the
  // surface: frames are drawn there and presenting them is a swap, where the default framebuffer's colour
  // would be copied to the window every frame. Multisampled frames still resolve through the default one.
  const int depthBits = depthFormat_ == GL_DEPTH24_STENCIL8_OES ? 24 : depthFormat_ ? 16 : 0;
  const int stencilBits = depthFormat_ == GL_DEPTH24_STENCIL8_OES ? 8 : 0;
  // Multisampled frames never go into the window, so the window request is skipped for them. When
  // it is skipped or refused, the colour renderbuffer takes its storage from the layer.
  drawsIntoWindow_ = !multiSampling_ &&
                     context_->renderbufferStorageFromWindow(GL_RENDERBUFFER, layer, depthBits, stencilBits);
  if (!drawsIntoWindow_ && !context_->renderbufferStorageFromLayer(GL_RENDERBUFFER, layer)) {
    logMessage("MRES2Renderer: the layer gave the colour buffer no storage");
    return false;
  }
  // In the window case the size comes from the layer; otherwise it is read back from the storage
  // that GL actually gave the bound colour renderbuffer.
  if (drawsIntoWindow_) {
    backingWidth_ = layer->pixelWidth();
    backingHeight_ = layer->pixelHeight();
  } else {
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &backingWidth_);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &backingHeight_);
  }
  // The default framebuffer stays complete either way; unused, its buffers keep the token size.
  const GLsizei storageWidth = drawsIntoWindow_ ? 1 : backingWidth_;
  const GLsizei storageHeight = drawsIntoWindow_ ? 1 : backingHeight_;

  const ioskit::gl::GLExtensions& extensions = context_->extensions();
  if (multiSampling_) {
    // Each resize deletes the old MSAA colour buffer and generates a new one, so its storage
    // always matches the current backing size.
    if (msaaColorbuffer_) {
      glDeleteRenderbuffers(1, &msaaColorbuffer_);
      msaaColorbuffer_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer_);
    glGenRenderbuffers(1, &msaaColorbuffer_);
    if (!msaaColorbuffer_) failPrecondition("Can't create MSAA color buffer");
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColorbuffer_);
    extensions.renderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER, static_cast<GLsizei>(samplesToUse_),
                                                   pixelFormat_, backingWidth_, backingHeight_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColorbuffer_);
    // An incomplete MSAA framebuffer ends the resize before any depth buffer is made or attached.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  }
  printGLError("-[MRES2Renderer resizeFromLayer:]", __LINE__);

  if (depthFormat_) {
    // The depth name is generated once and kept across resizes; only its storage is redefined.
    if (!depthBuffer_) {
      glGenRenderbuffers(1, &depthBuffer_);
      if (!depthBuffer_) failPrecondition("Can't create depth buffer");
    }
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    // When multisampling, the depth storage is multisampled and attached to the MSAA framebuffer,
    // which is still bound from above. Otherwise it goes on the default framebuffer.
    if (multiSampling_) {
      extensions.renderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER, static_cast<GLsizei>(samplesToUse_),
                                                     depthFormat_, backingWidth_, backingHeight_);
    } else {
      glRenderbufferStorage(GL_RENDERBUFFER, depthFormat_, storageWidth, storageHeight);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    // A combined depth-stencil buffer is attached to both the depth and the stencil attachment
    // points.
    if (depthFormat_ == GL_DEPTH24_STENCIL8_OES) {
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    }
    // Rebinds the colour renderbuffer that the depth setup displaced, so it is the bound
    // renderbuffer on return.
    glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
  }
  printGLError("-[MRES2Renderer resizeFromLayer:]", __LINE__);
  // Completeness is checked before framebuffer 0 is bound. The result therefore describes the
  // default or MSAA framebuffer, not the window's.
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (drawsIntoWindow_) glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

std::string MRES2Renderer::description() const {
  // The address is printed cut to its low 32 bits, followed by the backing size.
  char text[96];
  std::snprintf(text, sizeof(text), "<MRES2Renderer = %08X | size = %ix%i>",
                static_cast<unsigned int>(reinterpret_cast<uintptr_t>(this)), backingWidth_, backingHeight_);
  return text;
}

}  // namespace mirelo
