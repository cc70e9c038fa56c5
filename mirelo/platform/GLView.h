#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

#include "mirelo/foundation/Rect.h"
#include "mirelo/foundation/Ref.h"
#include "mirelo/foundation/Size.h"
#include "mirelo/foundation/Vec2.h"

namespace mirelo {

class Touch;

// Bits of the colour, depth and stencil buffers asked of the GL context.
struct GLContextAttributes {
  int redBits = 5;
  int greenBits = 6;
  int blueBits = 5;
  int alphaBits = 0;
  int depthBits = 16;
  int stencilBits = 0;
};

// How the design resolution is fitted onto the frame.
enum class DesignFitPolicy {
  STRETCH = 0,       // independent x and y scales
  COVER = 1,         // the larger scale; part of the design area falls outside the frame
  CONTAIN = 2,       // the smaller scale; bars at the sides or top and bottom
  FIXED_HEIGHT = 3,  // the y scale; the design width is recomputed
  FIXED_WIDTH = 4,   // the x scale; the design height is recomputed
  UNKNOWN = 5,       // unset: behaves as stretch
};

// The engine's view of the drawing surface: frame size in pixels, the design resolution the scene is laid
// out in and how one is fitted onto the other, the viewport and scissor in design units, and the funnel
// through which platform touches become touch events (15 touch slots).
class GLView : public Ref {
 public:
  static constexpr int kMaxTouches = 15;

  ~GLView() override;

  static void setGLContextAttributes(const GLContextAttributes& attributes);
  static GLContextAttributes getGLContextAttributes();

  // Closes the view for good and releases it: the director's purge hands its reference over to this call.
  virtual void end() = 0;
  virtual bool isOpenGLReady() = 0;
  virtual void swapBuffers() = 0;
  virtual void setKeyboardVisible(bool visible) = 0;
  virtual bool shouldClose() { return false; }
  virtual void processInput() { pollEvents(); }
  virtual void pollEvents() {}

  virtual const Size& getFrameSize() const { return frameSize_; }
  virtual void setFrameSize(float width, float height);
  virtual void setZoom(float) {}
  virtual float getZoom() const { return 1.0f; }
  virtual void setPointerShown(bool) {}
  virtual int getIntegerScale() const { return 1; }
  virtual bool setContentScaleFactor(float) { return false; }
  virtual float getContentScaleFactor() const { return 1.0f; }
  virtual bool isRetinaDisplay() const { return false; }
  virtual void* getEAGLView() const { return nullptr; }

  virtual Size getVisibleSize() const;
  virtual Vec2 getVisibleOrigin() const;
  virtual Rect getVisibleRect() const;
  virtual void setDesignResolutionSize(float width, float height, DesignFitPolicy policy);
  virtual const Size& getDesignResolutionSize() const { return designResolutionSize_; }
  virtual void setViewportInPoints(float x, float y, float w, float h);
  virtual void setScissorInPoints(float x, float y, float w, float h);
  virtual bool isScissorEnabled();
  virtual Rect getScissorRect() const;
  virtual void setViewName(const std::string& name) { viewName_ = name; }
  const std::string& getViewName() const { return viewName_; }

  // Parallel arrays: platform ids, and positions in surface pixels with the origin at the top left.
  virtual void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]);
  virtual void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]);
  virtual void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]);
  virtual void handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]);

  const Rect& getViewPortRect() const { return viewPortRect_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  DesignFitPolicy getResolutionPolicy() const { return resolutionPolicy_; }

  // The touch in a slot (0 to 14), or null; and the slots in use as bits.
  static Touch* getTouchInSlot(int slot);
  static unsigned int getUsedTouchSlots();
  // Ends every live touch without dispatching (teardown and tests).
  static void resetTouchSlots();

 protected:
  GLView() = default;

  void updateDesignResolutionSize();
  void handleTouchesOfEndOrCancel(int eventCode, int num, const intptr_t ids[], const float xs[],
                                  const float ys[]);

  Size frameSize_;
  Size designResolutionSize_;
  Rect viewPortRect_;
  std::string viewName_;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  DesignFitPolicy resolutionPolicy_ = DesignFitPolicy::UNKNOWN;
};

}  // namespace mirelo
