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

  // A frame was presented: the context is current and its presenter holds the frame in its front texture.
  void present(GLContext& context);
  void contextDestroyed(GLContext& context);
  unsigned long presentedFrames() const { return presentedFrames_; }
  // The last presented frame, read back from the context that presented it. False when there is none.
  bool capture(Bitmap& frame);

  // Input and window events since the last pass.
  virtual void pollEvents(Application& app) = 0;
  // Returns when the next display refresh is due (sdl sleeps; headless returns at once).
  virtual void waitForNextRefresh() = 0;
  // How many refreshes Application::run makes before it returns (0: until quit). IOSKIT_FRAMES sets it.
  long frameLimit() const { return frameLimit_; }

 protected:
  virtual void showFrame(GLContext& context) = 0;
  long frameLimit_ = 0;

 private:
  GLContext* lastPresenter_ = nullptr;
  unsigned long presentedFrames_ = 0;
};

}  // namespace ioskit
