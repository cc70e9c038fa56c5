#pragma once

#include <chrono>

#include "ioskit/backend/Backend.h"

struct SDL_Window;

namespace ioskit {

// A real window through SDL2 with OpenGL ES 2.0 contexts on EGL. The left mouse button is one touch and
// each finger of a touch screen another; losing focus (or being minimised) cancels the live touches and
// sends the application to the background, getting it back brings it to the foreground. Refreshes are
// paced at 60 Hz by the loop itself, since the swap is not guaranteed to wait for the display.
class SdlBackend : public Backend {
 public:
  ~SdlBackend() override;
  bool start();

  Kind kind() const override { return Kind::Sdl; }
  void* createContext(void* shareWith) override;
  void destroyContext(void* context) override;
  bool makeCurrent(void* context) override;
  void pollEvents(Application& app) override;
  void waitForNextRefresh() override;

 protected:
  void showFrame(GLContext& context) override;

 private:
  SDL_Window* window_ = nullptr;
  bool mouseDown_ = false;
  std::chrono::steady_clock::time_point nextRefresh_{};
};

}  // namespace ioskit
