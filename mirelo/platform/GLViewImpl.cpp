/*
 * Wraps the platform OpenGL view for the engine, either adopting a view already placed in a
 * hierarchy or building a full-screen one itself. The colour and depth formats live in file-level
 * state shared by every instance. convertAttributes must run before a view is made for the context
 * attributes to count, which initWithFullScreen does. Most calls forward to the wrapped view and
 * do nothing while it is null.
 */
#include "mirelo/platform/GLViewImpl.h"

#include <GLES2/gl2ext.h>

#include "ioskit/GLLayer.h"
#include "ioskit/Screen.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/platform/ios/MRDirectorCaller.h"
#include "mirelo/platform/ios/MREAGLView.h"

namespace mirelo {

namespace {
// The formats new OpenGL views are made with; the attributes chosen at launch convert into them.
EAGLColorFormat colorFormat = EAGLColorFormat::RGB565;
GLenum depthFormat = GL_DEPTH_COMPONENT16;
}  // namespace

void GLViewImpl::convertAttributes() {
  const GLContextAttributes attributes = getGLContextAttributes();
  // Only exactly 8/8/8/8 selects RGBA8; any other combination leaves the current format as it was.
  if (attributes.redBits == 8 && attributes.greenBits == 8 && attributes.blueBits == 8 &&
      attributes.alphaBits == 8) {
    colorFormat = EAGLColorFormat::RGBA8;
  }
  // Likewise only 24 with 8 changes the depth format; this call never sets it back.
  if (attributes.depthBits == 24 && attributes.stencilBits == 8) depthFormat = GL_DEPTH24_STENCIL8_OES;
}

EAGLColorFormat GLViewImpl::getColorFormat() {
  return colorFormat;
}
GLenum GLViewImpl::getDepthFormat() {
  return depthFormat;
}

void GLViewImpl::setSurfaceFormats(EAGLColorFormat color, GLenum depth) {
  colorFormat = color;
  depthFormat = depth;
}

const char* GLViewImpl::colorFormatName(EAGLColorFormat format) {
  return format == EAGLColorFormat::RGBA8 ? ioskit::kColorFormatRGBA8 : ioskit::kColorFormatRGB565;
}

GLViewImpl* GLViewImpl::createWithEAGLView(MREAGLView* eaglView) {
  auto* view = new GLViewImpl();
  if (!view->initWithEAGLView(eaglView)) {
    // Deleted directly because it was never autoreleased.
    delete view;
    return nullptr;
  }
  view->autorelease();
  return view;
}

GLViewImpl* GLViewImpl::create(const std::string& viewName) {
  auto* view = new GLViewImpl();
  if (!view->initWithFullScreen(viewName)) {
    delete view;
    return nullptr;
  }
  view->autorelease();
  return view;
}

bool GLViewImpl::initWithEAGLView(MREAGLView* eaglView) {
  if (!eaglView) return false;
  eaglView_ = eaglView;
  // Frame and design size start as the view's width and height; no scales are computed until a
  // design resolution is set.
  designResolutionSize_ = frameSize_ =
      Size(static_cast<float>(eaglView->getWidth()), static_cast<float>(eaglView->getHeight()));
  return true;
}

bool GLViewImpl::initWithFullScreen(const std::string&) {
  // Converted first so the new view is created with the chosen formats.
  convertAttributes();
  std::unique_ptr<MREAGLView> view = MREAGLView::viewWithFrame(
      ioskit::Screen::main().bounds(), colorFormatName(colorFormat), depthFormat, false, nullptr, false, 0);
  if (!view) {
    logMessage("OpenGL ES 2.O is required.");
    return false;
  }
  view->setMultipleTouchEnabled(true);
  // This object keeps its own view alive, and eaglView_ only borrows it.
  ownedView_ = std::move(view);
  return initWithEAGLView(ownedView_.get());
}

GLViewImpl::~GLViewImpl() = default;

void GLViewImpl::end() {
  // Stops the director caller before detaching the view; the last release may destroy this object,
  // so nothing follows it.
  MRDirectorCaller::destroy();
  if (eaglView_) eaglView_->removeFromSuperview();
  release();
}

bool GLViewImpl::isOpenGLReady() {
  return eaglView_ != nullptr;
}

void GLViewImpl::swapBuffers() {
  if (eaglView_) eaglView_->swapBuffers();
}

void GLViewImpl::setKeyboardVisible(bool visible) {
  if (!eaglView_) return;
  if (visible) {
    eaglView_->becomeFirstResponder();
  } else {
    eaglView_->resignFirstResponder();
  }
}

bool GLViewImpl::setContentScaleFactor(float contentScaleFactor) {
  // Sets both scales straight to the factor, replacing any fit-policy values, and asks the view to
  // lay out again.
  scaleX_ = scaleY_ = contentScaleFactor;
  if (eaglView_) eaglView_->setNeedsLayout();
  return true;
}

float GLViewImpl::getContentScaleFactor() const {
  return eaglView_ ? static_cast<float>(eaglView_->contentScaleFactor()) : 1.0f;
}

bool GLViewImpl::isRetinaDisplay() const {
  // Exact float comparison: only a factor of exactly 2.0 counts, so 3.0 does not.
  return getContentScaleFactor() == 2.0f;
}

void* GLViewImpl::getEAGLView() const {
  return eaglView_;
}

}  // namespace mirelo
