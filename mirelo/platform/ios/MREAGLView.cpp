/*
 * Creates the engine's drawing view and connects it to the GL surface, touch input and the text
 * system. viewWithFrame builds the view and an MRES2Renderer for its GL layer; layoutSubviews
 * resizes the renderer's buffers and draws a frame at once, and swapBuffers resolves
 * multisampling, discards buffers that are not read again, and presents. Touch batches become
 * pixel positions keyed by each touch's address and go to the director's GL view. Typed text and
 * keyboard notifications go to the TextInputDispatcher, the notifications converted to design
 * units with a bottom-left origin; the view's frame is shifted from originalRect_ to clear the
 * keyboard.
 */
#include "mirelo/platform/ios/MREAGLView.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <utility>

#include "ioskit/Application.h"
#include "ioskit/Device.h"
#include "ioskit/GLContext.h"
#include "ioskit/GLLayer.h"
#include "ioskit/Keyboard.h"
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
  // If the surface cannot be set up, the unique_ptr deletes the view on return.
  std::unique_ptr<MREAGLView> view(
      new MREAGLView(frame, pixelFormat, depthFormat, preserveBackbuffer, multiSampling, numberOfSamples));
  if (!view->setupSurfaceWithSharegroup(sharegroup)) return nullptr;
  // Kept as the rest position that the keyboard shift in doAnimationWhenKeyboardMoveWithDuration
  // measures from.
  view->originalRect_ = view->frame();
  // With the screen's scale as the content scale, getWidth and the touch positions come out in
  // pixels; for example, a scale of 2.0 turns 320 points into 640.
  view->setContentScaleFactor(ioskit::Screen::main().scale());
  return view;
}

std::unique_ptr<MREAGLView> MREAGLView::viewWithFrame(ioskit::Rect frame) {
  return viewWithFrame(frame, ioskit::kColorFormatRGB565, 0);
}

std::unique_ptr<MREAGLView> MREAGLView::viewWithFrame(ioskit::Rect frame, const std::string& pixelFormat) {
  return viewWithFrame(frame, pixelFormat, 0);
}

std::unique_ptr<MREAGLView> MREAGLView::viewWithFrame(ioskit::Rect frame, const std::string& pixelFormat,
                                                      GLenum depthFormat) {
  return viewWithFrame(frame, pixelFormat, depthFormat, false, nullptr, false, 0);
}

MREAGLView::MREAGLView(ioskit::Rect frame, const std::string& pixelFormat, GLenum depthFormat,
                       bool preserveBackbuffer, bool multiSampling, unsigned int numberOfSamples)
    : ioskit::View(frame, std::make_unique<ioskit::GLLayer>()),
      pixelformat_(pixelFormat),
      depthFormat_(depthFormat),
      preserveBackbuffer_(preserveBackbuffer),
      requestedSamples_(numberOfSamples),
      multiSampling_(multiSampling) {}

MREAGLView::~MREAGLView() {
  // The keyboard observers registered in didMoveToWindow capture this, so they are removed before
  // the view goes.
  ioskit::NotificationCenter::defaultCenter().removeObserver(this);
}

GLenum MREAGLView::convertPixelFormat(const std::string& pixelFormat) {
  return pixelFormat == ioskit::kColorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES;
}

bool MREAGLView::setupSurfaceWithSharegroup(ioskit::GLContext* sharegroup) {
  auto* glLayer = static_cast<ioskit::GLLayer*>(layer());
  glLayer->setOpaque(true);
  glLayer->setDrawableProperties({preserveBackbuffer_, pixelformat_});

  // The renderer gets the GL enum for the format name; a null renderer makes viewWithFrame return
  // null.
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
  // The renderer's context is made current first, so the GL calls of the resize go to it.
  ioskit::GLContext::setCurrent(renderer_->context());
  surfaceReady_ = renderer_->resizeFromLayer(static_cast<ioskit::GLLayer*>(layer()));
  // The size is read from the backing buffers even when the resize failed, so surfaceSize reports
  // what the renderer holds.
  size_ = ioskit::Size{static_cast<double>(renderer_->backingWidth()),
                       static_cast<double>(renderer_->backingHeight())};
  if (!surfaceReady_) {
    // Frames go on: GL refuses to draw into the incomplete framebuffer, and the next layout that succeeds
    // shows them again.
    logMessage("MREAGLView: the GL surface could not be resized to %dx%d; frames are not shown until it is",
               static_cast<int>(layer()->pixelWidth()), static_cast<int>(layer()->pixelHeight()));
  }
  // Drawing at once shows the new size without waiting for the next display-link frame.
  Director::getInstance()->drawScene();
}

void MREAGLView::swapBuffers() {
  const bool multiSampling = renderer_->isMultiSampling();
  // With multisampling the frame was drawn into the MSAA framebuffer; the resolve copies it into
  // the default framebuffer, whose color renderbuffer is the one presented.
  if (multiSampling) {
    const auto& extensions = renderer_->context()->extensions();
    glBindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, renderer_->msaaFramebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, renderer_->defaultFramebuffer());
    extensions.resolveMultisampleFramebufferAPPLE();
  }
  // After the resolve (or, without multisampling, for depth alone), the discarded contents are not
  // read again this frame, so GL need not keep them.
  if (discardFramebufferSupported_) {
    if (multiSampling) {
      if (depthFormat_) {
        const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
        gl().discardFramebufferEXT(GL_READ_FRAMEBUFFER_APPLE, 2, attachments);
      } else {
        const GLenum attachments[] = {GL_COLOR_ATTACHMENT0};
        gl().discardFramebufferEXT(GL_READ_FRAMEBUFFER_APPLE, 1, attachments);
      }
      // presentRenderbuffer shows whichever renderbuffer is bound to GL_RENDERBUFFER, so the color
      // renderbuffer is bound again.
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
  // Example: a width of 320.6 points at scale 2 gives 320 × 2 = 640 pixels; at scale 3, a width of
  // 414.5 points gives 1242.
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
    // Each touch is identified by its object's address, so a touch reported in several batches
    // keeps one id as long as the same object is passed.
    ids[count] = reinterpret_cast<intptr_t>(touch);
    // Positions are taken in the touch's own view and scaled from points to pixels: (100, 50) at
    // scale 2 becomes (200, 100).
    xs[count] = static_cast<float>(location.x * contentScaleFactor());
    ys[count] = static_cast<float>(location.y * contentScaleFactor());
    ++count;
  }
  return count;
}

void MREAGLView::touchesBegan(const ioskit::TouchSet& touches, const ioskit::TouchEvent&) {
  // A touch on the scene ends typing into a text field of ours.
  if (isKeyboardShown_) {
    // Only the first subview that holds first responder is resigned.
    for (ioskit::View* sub : subviews()) {
      if (sub->isFirstResponder()) {
        sub->resignFirstResponder();
        break;
      }
    }
  }
  // Only the first count entries are filled; a batch of more than ten touches is cut to the first
  // ten in the set's order.
  intptr_t ids[kMaxTouchesPerBatch] = {};
  float xs[kMaxTouchesPerBatch] = {};
  float ys[kMaxTouchesPerBatch] = {};
  const int count = collectTouches(touches, ids, xs, ys);
  // Without a GL view on the director, the batch is dropped.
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

ioskit::Point MREAGLView::convertPointFromViewToSurface(ioskit::Point point) const {
  const ioskit::Rect b = bounds();
  // A view with no width or height gives the origin instead of dividing by zero.
  if (b.size.width <= 0 || b.size.height <= 0) return ioskit::Point{};
  // Example: bounds of 320 × 480 at (0, 0) and a 640 × 960 surface map (160, 240) to (320, 480).
  return ioskit::Point{(point.x - b.origin.x) / b.size.width * size_.width,
                       (point.y - b.origin.y) / b.size.height * size_.height};
}

ioskit::Rect MREAGLView::convertRectFromViewToSurface(ioskit::Rect rect) const {
  const ioskit::Rect b = bounds();
  if (b.size.width <= 0 || b.size.height <= 0) return ioskit::Rect{};
  return ioskit::Rect{
      convertPointFromViewToSurface(rect.origin),
      {rect.size.width / b.size.width * size_.width, rect.size.height / b.size.height * size_.height}};
}

bool MREAGLView::canBecomeFirstResponder() {
  // Any pending marked text is dropped whenever the system asks.
  markedText_.reset();
  // The flag starts true, so the answer is yes only between a becomeFirstResponder and the next
  // resignFirstResponder on this view.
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
  // Committed text replaces any composition, so the marked text is dropped rather than sent as
  // well.
  markedText_.reset();
  TextInputDispatcher::getInstance()->insertText(text.c_str(), text.size());
}

void MREAGLView::deleteBackward() {
  markedText_.reset();
  TextInputDispatcher::getInstance()->deleteBackward();
}

void MREAGLView::setMarkedText(const std::string& text, ioskit::TextRange) {
  // Marked text is only held here; nothing reaches the dispatcher until unmarkText commits it.
  markedText_ = text;
}

void MREAGLView::unmarkText() {
  if (!markedText_) return;
  // The text is moved out before the reset so it survives to be sent.
  const std::string committed = std::move(*markedText_);
  markedText_.reset();
  TextInputDispatcher::getInstance()->insertText(committed.c_str(), committed.size());
}

void MREAGLView::didMoveToWindow() {
  // Observed once, and only while the view is in a window.
  ioskit::NotificationCenter& center = ioskit::NotificationCenter::defaultCenter();
  // Removing first keeps a move between windows from registering each notification twice, and
  // leaves no observers once the view leaves its window.
  center.removeObserver(this);
  if (!window()) return;
  for (const char* name : {ioskit::Keyboard::kWillShowNotification, ioskit::Keyboard::kDidShowNotification,
                           ioskit::Keyboard::kWillHideNotification, ioskit::Keyboard::kDidHideNotification}) {
    center.addObserver(this, name, nullptr, [this](const ioskit::Notification& notification) {
      onKeyboardNotification(notification);
    });
  }
}

void MREAGLView::onKeyboardNotification(const ioskit::Notification& notification) {
  GLView* glView = Director::getInstance()->getGLView();
  if (!glView) return;
  using ioskit::InterfaceOrientation;
  using ioskit::Keyboard;
  // The platform gives the keyboard in window points: from system 8 on in the interface's own orientation,
  // before 8 in the screen's fixed coordinates (the device held upright). Either way the rectangles turn
  // into the interface's orientation with a bottom-left origin.
  const ioskit::Application* application = ioskit::Application::shared();
  // From system 8 on, or with no application to ask, the rectangles are treated as portrait, where
  // only the shift from window to view applies.
  const InterfaceOrientation orientation =
      ioskit::Device::current().systemVersionFloat() >= 8.0f || !application
          ? InterfaceOrientation::Portrait
          : application->statusBarOrientation();
  // This view's frame is in the interface's orientation; the rewrites take its sides in the orientation the
  // rectangles come in, which in landscape swaps them.
  ioskit::Size frameSize = frame().size;
  if (ioskit::isLandscape(orientation)) std::swap(frameSize.width, frameSize.height);
  const double w = frameSize.width;
  const double h = frameSize.height;
  const ioskit::Point origin = originInWindow();
  auto toView = [&](ioskit::Rect r) {
    const double x = r.origin.x;
    const double y = r.origin.y;
    const double width = r.size.width;
    const double height = r.size.height;
    switch (orientation) {
      case InterfaceOrientation::Portrait:
        // In the interface's orientation already: only from the window into this view.
        return ioskit::Rect{{x - origin.x, h - (y - origin.y) - height}, {width, height}};
      case InterfaceOrientation::PortraitUpsideDown:
        // A half turn: x mirrors across the width, while y, measured from the screen's top,
        // already measures from the interface's bottom.
        return ioskit::Rect{{w - x - width, y}, {width, height}};
      case InterfaceOrientation::LandscapeRight:
        // A quarter turn swaps both the axes and the sides.
        return ioskit::Rect{{y, x}, {height, width}};
      case InterfaceOrientation::LandscapeLeft:
        return ioskit::Rect{{h - y - height, w - x - width}, {height, width}};
      default:
        return r;
    }
  };
  const ioskit::Rect beginPoints =
      toView(Keyboard::rectFromUserInfo(notification.userInfo, Keyboard::kFrameBeginUserInfoKey));
  const ioskit::Rect endPoints =
      toView(Keyboard::rectFromUserInfo(notification.userInfo, Keyboard::kFrameEndUserInfoKey));
  const ioskit::PlistValue* durationValue =
      notification.userInfo.find(Keyboard::kAnimationDurationUserInfoKey);
  const double duration = durationValue ? durationValue->asReal() : 0.0;

  // Points to pixels, past a viewport that starts below the surface, then pixels to design units.
  const double scale = contentScaleFactor();
  Rect begin(static_cast<float>(beginPoints.origin.x * scale),
             static_cast<float>(beginPoints.origin.y * scale),
             static_cast<float>(beginPoints.size.width * scale),
             static_cast<float>(beginPoints.size.height * scale));
  Rect end(static_cast<float>(endPoints.origin.x * scale), static_cast<float>(endPoints.origin.y * scale),
           static_cast<float>(endPoints.size.width * scale),
           static_cast<float>(endPoints.size.height * scale));
  const float viewportY = glView->getViewPortRect().origin.y;
  // Example: a viewportY of -40 makes a keyboard 432 pixels high into one 472 high, covering the
  // part of the viewport below the surface.
  if (viewportY < 0.0f) {
    begin.origin.y += viewportY;
    begin.size.height -= viewportY;
    end.size.height -= viewportY;
  }
  // A scale of zero or less is taken as 1, so the divisions below stay defined.
  const float scaleX = glView->getScaleX() > 0 ? glView->getScaleX() : 1.0f;
  const float scaleY = glView->getScaleY() > 0 ? glView->getScaleY() : 1.0f;
  // Pixels to design units: a height of 472 pixels at scale 2 becomes 236.
  for (Rect* r : {&begin, &end}) {
    r->setRect(r->origin.x / scaleX, r->origin.y / scaleY, r->size.width / scaleX, r->size.height / scaleY);
  }

  KeyboardNotificationInfo info;
  info.begin = begin;
  info.end = end;
  info.duration = static_cast<float>(duration);
  TextInputDispatcher* dispatcher = TextInputDispatcher::getInstance();
  if (notification.name == Keyboard::kWillShowNotification) {
    // Kept so that doAnimationWhenAnotherEditBeClicked can post it again.
    keyboardShowNotification_ = notification;
    dispatcher->keyboardWillShow(info);
  } else if (notification.name == Keyboard::kDidShowNotification) {
    dispatcher->keyboardDidShow(info);
    // The caret stands a line of small text (12 points) above the keyboard, in this view's points.
    const double caretY = frame().size.height - (endPoints.origin.y + endPoints.size.height + kSmallFontSize);
    caretRect_ = ioskit::Rect{{endPoints.origin.x, caretY}, {endPoints.size.width, 0}};
    // Only while this is set does a touch on the scene resign a text field.
    isKeyboardShown_ = true;
  } else if (notification.name == Keyboard::kWillHideNotification) {
    dispatcher->keyboardWillHide(info);
  } else if (notification.name == Keyboard::kDidHideNotification) {
    // The caret goes back to the zero rectangle before the dispatcher is told.
    caretRect_ = ioskit::Rect{};
    dispatcher->keyboardDidHide(info);
    isKeyboardShown_ = false;
  }
}

void MREAGLView::doAnimationWhenKeyboardMoveWithDuration(float /*duration*/, float distance) {
  GLView* glView = Director::getInstance()->getGLView();
  if (!glView) return;
  // The platform moves views at once; the interface's own orientation is the one to move in.
  const double d = std::max(distance, 0.0f) * glView->getScaleY() / contentScaleFactor();
  // Measured from originalRect_, so repeated calls set the offset rather than add to it, and a
  // distance of 0 puts the view back.
  setFrame(ioskit::Rect{{originalRect_.origin.x, originalRect_.origin.y - d}, originalRect_.size});
}

void MREAGLView::doAnimationWhenAnotherEditBeClicked() {
  // While the view is in a window, the repost runs through onKeyboardNotification again, which
  // stores it and repeats the will-show handling.
  if (keyboardShowNotification_) ioskit::NotificationCenter::defaultCenter().post(*keyboardShowNotification_);
}

}  // namespace mirelo
