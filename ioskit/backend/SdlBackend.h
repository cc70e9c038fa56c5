#pragma once

#include <chrono>

#include "ioskit/Geometry.h"
#include "ioskit/backend/Backend.h"

struct SDL_Window;
union SDL_Event;

namespace ioskit {

// A real window through SDL2 with OpenGL ES 2.0 contexts from the binding SDL prefers on the platform (GLX's
// ES 2.0 profile on X11, whose frames reach the server through shared memory; EGL on Wayland), and a
// framebuffer of 8-bit RGBA, 24-bit depth and 8-bit stencil, so that the engine's surface can be the
// window's own. The left mouse button is one touch and
// each finger of a touch screen another; losing focus (or being minimised) cancels the live touches and
// sends the application to the background, getting it back brings it to the foreground. While the
// on-screen keyboard is up, the window's keys type: text (and input-method compositions), delete and
// return. Refreshes are
// paced at 60 Hz by the loop itself, since the swap is not guaranteed to wait for the display.
class SdlBackend : public Backend {
 public:
  ~SdlBackend() override;
  bool start();

  Kind kind() const override { return Kind::Sdl; }
  void* createContext(void* shareWith) override;
  void destroyContext(void* context) override;
  bool makeCurrent(void* context) override;
  void* procAddress(const char* name) override;
  bool windowDrawable(WindowDrawable& out) const override;
  void pollEvents(Application& app) override;
  void waitForNextRefresh() override;

  // What one window event means to the application, given the window's size in pixels and the screen's
  // in points. Needs no window, so that the mapping can be checked without a display.
  struct InputState {
    bool mouseDown = false;
  };
  static void handleEvent(const SDL_Event& event, Application& app, InputState& input, int windowWidth,
                          int windowHeight, Size points);

 protected:
  void showFrame(GLContext& context, bool fromWindow) override;

 private:
  SDL_Window* window_ = nullptr;
  // The window framebuffer's bits, read from the first context made for it; its size is read when asked.
  WindowDrawable windowBits_;
  bool windowBitsKnown_ = false;
  InputState input_;
  std::chrono::steady_clock::time_point nextRefresh_{};
};

}  // namespace ioskit
