#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "ioskit/View.h"

namespace ioskit {
class GLContext;
class GLLayer;
}  // namespace ioskit

namespace mirelo {

class MRES2Renderer;

// The view the engine draws on: backed by a GL layer, it owns the GL surface (MRES2Renderer), resizes it
// when laid out, presents each finished frame and hands its touches to the engine's GL view in pixels.
class MREAGLView : public ioskit::View {
 public:
  // Touches handed on per batch; further touches of one batch are dropped.
  static constexpr int kMaxTouchesPerBatch = 10;

  // Null when no ES 2.0 surface can be made (the caller ends the program with "OpenGL ES 2.O is required.").
  static std::unique_ptr<MREAGLView> viewWithFrame(ioskit::Rect frame, const std::string& pixelFormat,
                                                   GLenum depthFormat, bool preserveBackbuffer,
                                                   ioskit::GLContext* sharegroup, bool multiSampling,
                                                   unsigned int numberOfSamples);
  static std::unique_ptr<MREAGLView> viewWithFrame(ioskit::Rect frame);

  ~MREAGLView() override;

  // GL_RGB565 for "EAGLColorFormat565", GL_RGBA8_OES otherwise.
  static GLenum convertPixelFormat(const std::string& pixelFormat);

  void layoutSubviews() override;
  void swapBuffers();

  // The surface size in pixels: the size in points truncated, times the scale, truncated again.
  int getWidth() const;
  int getHeight() const;

  ioskit::GLContext* context() const;
  MRES2Renderer* renderer() const { return renderer_.get(); }
  // Width and height of the surface after the last resize.
  ioskit::Size surfaceSize() const { return size_; }
  // Whether the last resize gave a complete surface; nothing is drawn until one does.
  bool isSurfaceReady() const { return surfaceReady_; }
  bool isDiscardFramebufferSupported() const { return discardFramebufferSupported_; }
  const std::string& pixelFormat() const { return pixelformat_; }
  GLenum depthFormat() const { return depthFormat_; }
  bool multiSampling() const { return multiSampling_; }
  void setMultiSampling(bool multiSampling) { multiSampling_ = multiSampling; }

  void touchesBegan(const ioskit::TouchSet& touches, const ioskit::TouchEvent& event) override;
  void touchesMoved(const ioskit::TouchSet& touches, const ioskit::TouchEvent& event) override;
  void touchesEnded(const ioskit::TouchSet& touches, const ioskit::TouchEvent& event) override;
  void touchesCancelled(const ioskit::TouchSet& touches, const ioskit::TouchEvent& event) override;

  // Text input, on behalf of the text-input dispatcher.
  bool canBecomeFirstResponder() override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void insertText(const std::string& text);
  void deleteBackward();

 private:
  MREAGLView(ioskit::Rect frame, const std::string& pixelFormat, GLenum depthFormat, bool preserveBackbuffer,
             bool multiSampling, unsigned int numberOfSamples);
  bool setupSurfaceWithSharegroup(ioskit::GLContext* sharegroup);
  // Fills the id and position arrays from the batch; returns how many touches they hold.
  int collectTouches(const ioskit::TouchSet& touches, intptr_t ids[], float xs[], float ys[]) const;

  std::unique_ptr<MRES2Renderer> renderer_;
  std::string pixelformat_;
  GLenum depthFormat_ = 0;
  bool preserveBackbuffer_ = false;
  ioskit::Size size_;
  bool discardFramebufferSupported_ = false;
  bool surfaceReady_ = false;
  unsigned int requestedSamples_ = 0;
  bool multiSampling_ = false;
  bool isUseUITextField_ = true;
  ioskit::Rect originalRect_;
};

}  // namespace mirelo
