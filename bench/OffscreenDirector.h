#pragma once

// A GL context on the headless backend, a framebuffer of the given size bound to it, and a director drawing
// into it at one point per pixel with the 2D projection: what the benchmarks and fuzz targets that draw
// stand on. Made once per process; check ready() before drawing.

#include <GLES2/gl2.h>

#include <memory>

#include "ioskit/GLContext.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/scene/Director.h"

namespace mirelo {

class OffscreenDirector {
 public:
  OffscreenDirector(int width, int height) {
    context_ = ioskit::GLContext::create(ioskit::GLContext::API::ES2);
    if (!context_ || !ioskit::GLContext::setCurrent(context_.get())) return;
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colorBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    director_ = Director::getInstance();
    director_->setGLView(View::create(width, height));
    director_->setProjection(Director::Projection::_2D);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    ready_ = true;
  }
  ~OffscreenDirector() {
    if (!context_) return;
    Director::destroyInstance();
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
    ioskit::GLContext::setCurrent(nullptr);
  }
  OffscreenDirector(const OffscreenDirector&) = delete;
  OffscreenDirector& operator=(const OffscreenDirector&) = delete;

  bool ready() const { return ready_; }
  Director* director() const { return director_; }

 private:
  // A view of the framebuffer's size, always ready, presenting nothing.
  class View : public GLView {
   public:
    static View* create(int width, int height) {
      auto* view = new View();
      view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
      view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                    DesignFitPolicy::STRETCH);
      view->autorelease();
      return view;
    }
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setKeyboardVisible(bool) override {}
  };

  std::unique_ptr<ioskit::GLContext> context_;
  GLuint framebuffer_ = 0;
  GLuint colorBuffer_ = 0;
  Director* director_ = nullptr;
  bool ready_ = false;
};

}  // namespace mirelo
