#pragma once

// What the benchmarks that draw share: an ES 2.0 context with an offscreen framebuffer, a director drawing
// into it at one pixel per point, and the draw calls counted where the engine makes them (its GL table).
// Rendering is on Mesa's software rasteriser, so drawing times include the GPU's share.

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>

#include "ioskit/GLContext.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/render/GLFunctions.h"
#include "mirelo/scene/Director.h"

namespace mirelo::bench {

class BenchView : public GLView {
 public:
  static BenchView* create(int width, int height) {
    auto* view = new BenchView();
    view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                  DesignFitPolicy::STRETCH);
    view->autorelease();
    return view;
  }
  void end() override {}
  bool isOpenGLReady() override { return true; }
  void swapBuffers() override {}
  void setKeyboardVisible(bool) override {}
};

// Counts the draw calls made while it lives.
class DrawCallCounter {
 public:
  DrawCallCounter() {
    calls() = 0;
    realElements() = gl().drawElements;
    realArrays() = gl().drawArrays;
    gl().drawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
      ++calls();
      realElements()(mode, count, type, indices);
    };
    gl().drawArrays = [](GLenum mode, GLint first, GLsizei count) {
      ++calls();
      realArrays()(mode, first, count);
    };
  }
  ~DrawCallCounter() {
    gl().drawElements = realElements();
    gl().drawArrays = realArrays();
  }
  DrawCallCounter(const DrawCallCounter&) = delete;
  DrawCallCounter& operator=(const DrawCallCounter&) = delete;
  int64_t count() const { return calls(); }

 private:
  static int64_t& calls() {
    static int64_t n = 0;
    return n;
  }
  static decltype(GLFunctions::drawElements)& realElements() {
    static decltype(GLFunctions::drawElements) f = nullptr;
    return f;
  }
  static decltype(GLFunctions::drawArrays)& realArrays() {
    static decltype(GLFunctions::drawArrays) f = nullptr;
    return f;
  }
};

// A current context with a colour framebuffer (and a stencil one when asked) of the size bound, and the
// director drawing into it with the 2D projection.
struct GLTarget {
  GLTarget(int width, int height, bool stencil = false) {
    context = ioskit::GLContext::create(ioskit::GLContext::API::ES2);
    if (!context || !ioskit::GLContext::setCurrent(context.get())) return;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    if (stencil) {
      glGenRenderbuffers(1, &stencilBuffer);
      glBindRenderbuffer(GL_RENDERBUFFER, stencilBuffer);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencilBuffer);
    }
    director = Director::getInstance();
    director->setGLView(BenchView::create(width, height));
    director->setProjection(Director::Projection::_2D);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  ~GLTarget() {
    Director::destroyInstance();
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (colorBuffer) glDeleteRenderbuffers(1, &colorBuffer);
    if (stencilBuffer) glDeleteRenderbuffers(1, &stencilBuffer);
    ioskit::GLContext::setCurrent(nullptr);
  }
  GLTarget(const GLTarget&) = delete;
  GLTarget& operator=(const GLTarget&) = delete;

  std::unique_ptr<ioskit::GLContext> context;
  GLuint framebuffer = 0;
  GLuint colorBuffer = 0;
  GLuint stencilBuffer = 0;
  Director* director = nullptr;
  bool ok = false;
};

}  // namespace mirelo::bench
