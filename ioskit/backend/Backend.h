#pragma once

namespace ioskit {

class Application;
class Bitmap;
class GLContext;

// What differs between a real window and a run without a display: GL contexts, showing a frame, input
// and pacing. Chosen once per process by IOSKIT_BACKEND ("sdl", the default, or "headless").
class Backend {
 public:
  enum class Kind { Sdl, Headless };

  static Kind configuredKind();
  // Started on first use and kept for the rest of the process; null (logged) when it cannot start.
  static Backend* get();

  virtual ~Backend() = default;
  virtual Kind kind() const = 0;

  // Native GL contexts (ES 2.0). createContext leaves the current context as it was.
  virtual void* createContext(void* shareWith) = 0;
  virtual void destroyContext(void* context) = 0;
  virtual bool makeCurrent(void* context) = 0;
  // The contexts' own loader of GL functions, extensions included (null for a name it does not know).
  virtual void* procAddress(const char* name) = 0;

  // The window's framebuffer (framebuffer 0 of every context) as GL draws into it.
  struct WindowDrawable {
    int width = 0, height = 0;
    int redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0, depthBits = 0, stencilBits = 0;
  };
  // False without a window (headless).
  virtual bool windowDrawable(WindowDrawable&) const { return false; }

  // A frame was presented with the context current. Either the frame was drawn straight into the window's
  // framebuffer (fromWindow), or the context's presenter holds it in its front texture.
  void present(GLContext& context, bool fromWindow);
  void contextDestroyed(GLContext& context);
  unsigned long presentedFrames() const { return presentedFrames_; }
  // The last presented frame, read back from the context that presented it. False when there is none
  // (a frame drawn straight into the window is kept only while keepsPresentedFrames is on).
  bool capture(Bitmap& frame);
  // Whether every presented frame is kept for capture even when that costs a copy. On from the start when
  // IOSKIT_CAPTURE asks for the last frame.
  bool keepsPresentedFrames() const { return keepPresentedFrames_; }
  void setKeepsPresentedFrames(bool keep) { keepPresentedFrames_ = keep; }

  // Input and window events since the last pass.
  virtual void pollEvents(Application& app) = 0;
  // Returns when the next display refresh is due (sdl sleeps; headless returns at once).
  virtual void waitForNextRefresh() = 0;
  // How many refreshes Application::run makes before it returns (0: until quit). IOSKIT_FRAMES sets it.
  long frameLimit() const { return frameLimit_; }

 protected:
  virtual void showFrame(GLContext& context, bool fromWindow) = 0;
  long frameLimit_ = 0;
  bool keepPresentedFrames_ = false;
  // IOSKIT_LOG_FIRST_FRAME: log when the first frame has been presented, on the monotonic clock, so that a
  // launcher can measure start-up from outside.
  bool logFirstFrame_ = false;

 private:
  GLContext* lastPresenter_ = nullptr;
  bool lastFrameKept_ = false;
  unsigned long presentedFrames_ = 0;
};

}  // namespace ioskit
