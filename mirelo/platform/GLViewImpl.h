#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "mirelo/platform/GLView.h"

namespace mirelo {

class MREAGLView;

// Colour formats of the drawable surface, as the OpenGL view asks for them.
enum class EAGLColorFormat { RGB565 = 0, RGBA8 = 1 };

// The GL view on this platform: a thin wrapper around the OpenGL view (MREAGLView), which the view
// hierarchy keeps alive.
class GLViewImpl : public GLView {
 public:
  // A view around an existing OpenGL view: frame and design size are its pixel size. Autoreleased.
  static GLViewImpl* createWithEAGLView(MREAGLView* eaglView);
  // A view that makes its own OpenGL view over the main screen. Autoreleased; null on failure.
  static GLViewImpl* create(const std::string& viewName);

  // RGBA 8 8 8 8 selects the RGBA8 colour format; depth 24 with stencil 8 selects DEPTH24_STENCIL8.
  static void convertAttributes();
  // The formats new OpenGL views are made with (RGB565 and DEPTH_COMPONENT16 until converted).
  static EAGLColorFormat getColorFormat();
  static GLenum getDepthFormat();
  static void setSurfaceFormats(EAGLColorFormat colorFormat, GLenum depthFormat);
  // The layer's name of a colour format.
  static const char* colorFormatName(EAGLColorFormat format);

  ~GLViewImpl() override;

  void end() override;
  bool isOpenGLReady() override;
  void swapBuffers() override;
  void setKeyboardVisible(bool visible) override;
  bool setContentScaleFactor(float contentScaleFactor) override;
  float getContentScaleFactor() const override;
  bool isRetinaDisplay() const override;
  void* getEAGLView() const override;

  MREAGLView* getMREAGLView() const { return eaglView_; }

 protected:
  GLViewImpl() = default;
  bool initWithEAGLView(MREAGLView* eaglView);
  bool initWithFullScreen(const std::string& viewName);

  MREAGLView* eaglView_ = nullptr;         // not retained: the view hierarchy keeps it
  std::unique_ptr<MREAGLView> ownedView_;  // a view made by create, which has no hierarchy to keep it
};

}  // namespace mirelo
