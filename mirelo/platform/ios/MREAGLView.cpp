#include "mirelo/platform/ios/MREAGLView.h"

#include <GLES2/gl2ext.h>

#include <algorithm>

#include "ioskit/GLContext.h"
#include "ioskit/GLLayer.h"
#include "ioskit/Screen.h"
#include "ioskit/Touch.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/TextInputDispatcher.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/platform/ios/MRES2Renderer.h"
#include "mirelo/render/GLFunctions.h"
#include "mirelo/scene/Director.h"

namespace mirelo {

std::unique_ptr<MREAGLView> MREAGLView::viewWithFrame(ioskit::Rect frame, const std::string& pixelFormat,
                                                      GLenum depthFormat, bool preserveBackbuffer,
                                                      ioskit::GLContext* sharegroup, bool multiSampling,
                                                      unsigned int numberOfSamples) {
  std::unique_ptr<MREAGLView> view(
      new MREAGLView(frame, pixelFormat, depthFormat, preserveBackbuffer, multiSampling, numberOfSamples));
  if (!view->setupSurfaceWithSharegroup(sharegroup)) return nullptr;
  view->originalRect_ = view->frame();
  view->setContentScaleFactor(ioskit::Screen::main().scale());
  return view;
}

std::unique_ptr<MREAGLView> MREAGLView::viewWithFrame(ioskit::Rect frame) {
  return viewWithFrame(frame, ioskit::kColorFormatRGB565, 0, false, nullptr, false, 0);
}

MREAGLView::MREAGLView(ioskit::Rect frame, const std::string& pixelFormat, GLenum depthFormat,
                       bool preserveBackbuffer, bool multiSampling, unsigned int numberOfSamples)
    : ioskit::View(frame, std::make_unique<ioskit::GLLayer>()),
      pixelformat_(pixelFormat),
      depthFormat_(depthFormat),
      preserveBackbuffer_(preserveBackbuffer),
      requestedSamples_(numberOfSamples),
      multiSampling_(multiSampling) {}

MREAGLView::~MREAGLView() = default;

GLenum MREAGLView::convertPixelFormat(const std::string& pixelFormat) {
  return pixelFormat == ioskit::kColorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES;
}

bool MREAGLView::setupSurfaceWithSharegroup(ioskit::GLContext* sharegroup) {
  auto* glLayer = static_cast<ioskit::GLLayer*>(layer());
  glLayer->setOpaque(true);
  glLayer->setDrawableProperties({preserveBackbuffer_, pixelformat_});

  renderer_ = MRES2Renderer::create(depthFormat_, convertPixelFormat(pixelformat_), sharegroup,
                                    multiSampling_, requestedSamples_);
  if (!renderer_) return false;
  // Discarding is used only when the driver lists the extension and its function resolved.
  discardFramebufferSupported_ = renderer_->context()->extensions().discardFramebuffer;
  printGLError("-[MREAGLView setupSurfaceWithSharegroup:]", __LINE__);
  return true;
}

ioskit::GLContext* MREAGLView::context() const {
  return renderer_ ? renderer_->context() : nullptr;
}

void MREAGLView::layoutSubviews() {
  ioskit::GLContext::setCurrent(renderer_->context());
  surfaceReady_ = renderer_->resizeFromLayer(static_cast<ioskit::GLLayer*>(layer()));
  size_ = ioskit::Size{static_cast<double>(renderer_->backingWidth()),
                       static_cast<double>(renderer_->backingHeight())};
  if (!surfaceReady_) {
    // Drawing into an incomplete framebuffer is undefined: wait for a layout that succeeds.
    logMessage("MREAGLView: the GL surface could not be resized to %dx%d; not drawing until it can",
               static_cast<int>(layer()->pixelWidth()), static_cast<int>(layer()->pixelHeight()));
    return;
  }
  Director::getInstance()->drawScene();
}

void MREAGLView::swapBuffers() {
  if (!surfaceReady_) return;
  const bool multiSampling = renderer_->isMultiSampling();
  if (multiSampling) {
    const auto& extensions = renderer_->context()->extensions();
    glBindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, renderer_->msaaFramebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, renderer_->defaultFramebuffer());
    extensions.resolveMultisampleFramebufferAPPLE();
  }
  if (discardFramebufferSupported_) {
    if (multiSampling) {
      if (depthFormat_) {
        const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
        gl().discardFramebufferEXT(GL_READ_FRAMEBUFFER_APPLE, 2, attachments);
      } else {
        const GLenum attachments[] = {GL_COLOR_ATTACHMENT0};
        gl().discardFramebufferEXT(GL_READ_FRAMEBUFFER_APPLE, 1, attachments);
      }
      glBindRenderbuffer(GL_RENDERBUFFER, renderer_->colorRenderbuffer());
    } else if (depthFormat_ && renderer_->drawsIntoWindow()) {
      // The window's framebuffer names its buffers, not attachments.
      const GLenum attachments[] = {GL_DEPTH_EXT, GL_STENCIL_EXT};
      gl().discardFramebufferEXT(GL_FRAMEBUFFER, 2, attachments);
    } else if (depthFormat_) {
      const GLenum attachments[] = {GL_DEPTH_ATTACHMENT};
      gl().discardFramebufferEXT(GL_FRAMEBUFFER, 1, attachments);
    }
  }
  renderer_->context()->presentRenderbuffer(GL_RENDERBUFFER);
  if (multiSampling) glBindFramebuffer(GL_FRAMEBUFFER, renderer_->msaaFramebuffer());
}

int MREAGLView::getWidth() const {
  return static_cast<int>(static_cast<int>(bounds().size.width) * contentScaleFactor());
}

int MREAGLView::getHeight() const {
  return static_cast<int>(static_cast<int>(bounds().size.height) * contentScaleFactor());
}

int MREAGLView::collectTouches(const ioskit::TouchSet& touches, intptr_t ids[], float xs[],
                               float ys[]) const {
  int count = 0;
  for (ioskit::Touch* touch : touches) {
    if (count == kMaxTouchesPerBatch) break;  // the arrays hold no more
    const ioskit::Point location = touch->locationInView(touch->view());
    ids[count] = reinterpret_cast<intptr_t>(touch);
    xs[count] = static_cast<float>(location.x * contentScaleFactor());
    ys[count] = static_cast<float>(location.y * contentScaleFactor());
    ++count;
  }
  return count;
}

void MREAGLView::touchesBegan(const ioskit::TouchSet& touches, const ioskit::TouchEvent&) {
  intptr_t ids[kMaxTouchesPerBatch] = {};
  float xs[kMaxTouchesPerBatch] = {};
  float ys[kMaxTouchesPerBatch] = {};
  const int count = collectTouches(touches, ids, xs, ys);
  if (GLView* view = Director::getInstance()->getGLView()) view->handleTouchesBegin(count, ids, xs, ys);
}

void MREAGLView::touchesMoved(const ioskit::TouchSet& touches, const ioskit::TouchEvent&) {
  intptr_t ids[kMaxTouchesPerBatch] = {};
  float xs[kMaxTouchesPerBatch] = {};
  float ys[kMaxTouchesPerBatch] = {};
  const int count = collectTouches(touches, ids, xs, ys);
  if (GLView* view = Director::getInstance()->getGLView()) view->handleTouchesMove(count, ids, xs, ys);
}

void MREAGLView::touchesEnded(const ioskit::TouchSet& touches, const ioskit::TouchEvent&) {
  intptr_t ids[kMaxTouchesPerBatch] = {};
  float xs[kMaxTouchesPerBatch] = {};
  float ys[kMaxTouchesPerBatch] = {};
  const int count = collectTouches(touches, ids, xs, ys);
  if (GLView* view = Director::getInstance()->getGLView()) view->handleTouchesEnd(count, ids, xs, ys);
}

void MREAGLView::touchesCancelled(const ioskit::TouchSet& touches, const ioskit::TouchEvent&) {
  intptr_t ids[kMaxTouchesPerBatch] = {};
  float xs[kMaxTouchesPerBatch] = {};
  float ys[kMaxTouchesPerBatch] = {};
  const int count = collectTouches(touches, ids, xs, ys);
  if (GLView* view = Director::getInstance()->getGLView()) view->handleTouchesCancel(count, ids, xs, ys);
}

bool MREAGLView::canBecomeFirstResponder() {
  return !isUseUITextField_;
}

bool MREAGLView::becomeFirstResponder() {
  isUseUITextField_ = false;
  return ioskit::View::becomeFirstResponder();
}

bool MREAGLView::resignFirstResponder() {
  isUseUITextField_ = true;
  return ioskit::View::resignFirstResponder();
}

void MREAGLView::insertText(const std::string& text) {
  TextInputDispatcher::getInstance()->insertText(text.c_str(), text.size());
}

void MREAGLView::deleteBackward() {
  TextInputDispatcher::getInstance()->deleteBackward();
}

}  // namespace mirelo
