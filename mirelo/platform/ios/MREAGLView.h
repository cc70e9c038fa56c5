#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ioskit/TextInput.h"
#include "ioskit/View.h"
#include "ioskit/foundation/NotificationCenter.h"

namespace ioskit {
class GLContext;
class GLLayer;
}  // namespace ioskit

namespace mirelo {

class MRES2Renderer;

// The view the engine draws on: backed by a GL layer, it owns the GL surface (MRES2Renderer), resizes it
// when laid out, presents each finished frame and hands its touches to the engine's GL view in pixels.
// It also stands for the engine's text input: typed text and the keyboard's notifications go on to the
// text-input dispatcher.
class MREAGLView : public ioskit::View, public ioskit::TextInput {
 public:
  // Touches handed on per batch; further touches of one batch are dropped.
  static constexpr int kMaxTouchesPerBatch = 10;
  // The platform's small system font size, in points: the caret's distance above the keyboard.
  static constexpr double kSmallFontSize = 12;

  // Null when no ES 2.0 surface can be made (the caller ends the program with "OpenGL ES 2.O is required.").
  static std::unique_ptr<MREAGLView> viewWithFrame(ioskit::Rect frame, const std::string& pixelFormat,
                                                   GLenum depthFormat, bool preserveBackbuffer,
                                                   ioskit::GLContext* sharegroup, bool multiSampling,
                                                   unsigned int numberOfSamples);
  // The shorter forms: RGB565 unless a format is given, no depth buffer unless one is given, no preserved
  // back buffer, no sharegroup, no multisampling.
  static std::unique_ptr<MREAGLView> viewWithFrame(ioskit::Rect frame);
  static std::unique_ptr<MREAGLView> viewWithFrame(ioskit::Rect frame, const std::string& pixelFormat);
  static std::unique_ptr<MREAGLView> viewWithFrame(ioskit::Rect frame, const std::string& pixelFormat,
                                                   GLenum depthFormat);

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
  // Whether the last resize gave a complete surface. Frames are drawn either way; GL shows none of them
  // while it has not.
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

  // Points of the view to pixels of the surface.
  ioskit::Point convertPointFromViewToSurface(ioskit::Point point) const;
  ioskit::Rect convertRectFromViewToSurface(ioskit::Rect rect) const;

  // Text input, on behalf of the text-input dispatcher. The view keeps no text of its own: its text
  // answers are empty, and marked text is held only until it is committed.
  bool canBecomeFirstResponder() override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool hasText() override { return false; }
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  Autocapitalization autocapitalizationType() override { return Autocapitalization::None; }
  void setMarkedText(const std::string& text, ioskit::TextRange selectedRange) override;
  void unmarkText() override;
  const std::optional<std::string>& markedText() const { return markedText_; }
  std::optional<ioskit::TextRange> markedTextRange() override { return std::nullopt; }
  std::optional<ioskit::TextRange> selectedTextRange() override { return ioskit::TextRange{}; }
  void setSelectedTextRange(std::optional<ioskit::TextRange>) override {}
  std::string textInRange(const ioskit::TextRange&) override { return std::string(); }
  void replaceRange(const ioskit::TextRange&, const std::string&) override {}
  std::optional<ioskit::TextRange> textRangeFromPosition(ioskit::TextPosition,
                                                         ioskit::TextPosition) override {
    return std::nullopt;
  }
  std::optional<ioskit::TextPosition> positionFromPosition(ioskit::TextPosition, long) override {
    return std::nullopt;
  }
  std::optional<ioskit::TextPosition> positionFromPosition(ioskit::TextPosition, ioskit::TextDirection,
                                                           long) override {
    return std::nullopt;
  }
  std::optional<ioskit::TextPosition> positionWithinRange(const ioskit::TextRange&,
                                                          ioskit::TextDirection) override {
    return std::nullopt;
  }
  std::optional<ioskit::TextRange> characterRangeByExtendingPosition(ioskit::TextPosition,
                                                                     ioskit::TextDirection) override {
    return std::nullopt;
  }
  int comparePosition(ioskit::TextPosition, ioskit::TextPosition) override { return 0; }
  long offsetFromPosition(ioskit::TextPosition, ioskit::TextPosition) override { return 0; }
  ioskit::WritingDirection baseWritingDirectionForPosition(ioskit::TextPosition,
                                                           ioskit::TextDirection) override {
    return ioskit::WritingDirection::Natural;
  }
  void setBaseWritingDirection(ioskit::WritingDirection, const ioskit::TextRange&) override {}
  std::optional<ioskit::Rect> firstRectForRange(const ioskit::TextRange&) override { return std::nullopt; }
  // Just above the keyboard while it is up; a zero rectangle otherwise.
  ioskit::Rect caretRectForPosition(ioskit::TextPosition) override { return caretRect_; }
  std::vector<ioskit::Rect> selectionRectsForRange(const ioskit::TextRange&) override { return {}; }
  std::optional<ioskit::TextPosition> closestPositionToPoint(ioskit::Point) override { return std::nullopt; }
  std::optional<ioskit::TextPosition> closestPositionToPoint(ioskit::Point,
                                                             const ioskit::TextRange&) override {
    return std::nullopt;
  }
  std::optional<ioskit::TextRange> characterRangeAtPoint(ioskit::Point) override { return std::nullopt; }

  // The keyboard: its notifications, in design units, go to the text-input dispatcher.
  void didMoveToWindow() override;
  void onKeyboardNotification(const ioskit::Notification& notification);
  bool isKeyboardShown() const { return isKeyboardShown_; }
  // Moves the view up by the distance (design units) the keyboard would cover.
  void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
  // Posts the last keyboard-show notification again (another text field took the keyboard over).
  void doAnimationWhenAnotherEditBeClicked();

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
  std::optional<std::string> markedText_;
  ioskit::Rect caretRect_;
  std::optional<ioskit::Notification> keyboardShowNotification_;
  bool isKeyboardShown_ = false;
};

}  // namespace mirelo
