#include "ioskit/backend/SdlBackend.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <thread>
#include <utility>

#include "ioskit/Application.h"
#include "ioskit/Clock.h"
#include "ioskit/Environment.h"
#include "ioskit/GLContext.h"
#include "ioskit/Keyboard.h"
#include "ioskit/Log.h"
#include "ioskit/Screen.h"
#include "ioskit/Window.h"
#include "ioskit/backend/FramePresenter.h"
#include "ioskit/backend/Overlay.h"

namespace ioskit {
namespace {

// The mouse is one finger; real fingers get keys of their own above it.
constexpr long kMouseFinger = -1;

std::string windowTitle() {
  std::string fallback = "ioskit";
#ifdef __GLIBC__
  if (program_invocation_short_name && *program_invocation_short_name)
    fallback = program_invocation_short_name;
#endif
  return Environment::get("IOSKIT_WINDOW_TITLE", fallback);
}

}  // namespace

SdlBackend::~SdlBackend() {
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool SdlBackend::start() {
  // Touches and the mouse are told apart here; SDL must not turn the one into the other.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    log("sdl: cannot start video: %s", SDL_GetError());
    return false;
  }
  // No binding is forced: with an ES 2.0 profile SDL takes GLX on X11 when it offers the profile (EGL
  // there sends every frame over the X socket) and EGL where it is native or GLX cannot.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // What the engine's surface asks for, so that the window's framebuffer can be that surface.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  const Screen& screen = Screen::main();
  auto open = [&] {
    return SDL_CreateWindow(windowTitle().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            screen.pixelWidth(), screen.pixelHeight(), SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  };
  window_ = open();
  if (!window_) {
    // A display without such a framebuffer still shows the engine's frames, through a copy.
    log("sdl: no window with an RGBA8, depth 24, stencil 8 framebuffer (%s); trying a plain one",
        SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    window_ = open();
  }
  if (!window_) {
    log("sdl: cannot open a %dx%d window: %s", screen.pixelWidth(), screen.pixelHeight(), SDL_GetError());
    SDL_Quit();
    return false;
  }
  // Typed text is wanted only while the on-screen keyboard is up (pollEvents follows it).
  SDL_StopTextInput();
  nextRefresh_ = std::chrono::steady_clock::now();
  return true;
}

void* SdlBackend::createContext(void* shareWith) {
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  if (shareWith) SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(shareWith));
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, shareWith ? 1 : 0);
  SDL_GLContext context = SDL_GL_CreateContext(window_);
  if (!context) {
    log("sdl: cannot create an OpenGL ES 2.0 context: %s", SDL_GetError());
  } else {
    // The loop paces itself; a swap that also waits for the display would halve the rate.
    SDL_GL_SetSwapInterval(0);
    if (!windowBitsKnown_) {
      // A new context has the window's framebuffer bound: what it has is what the engine would draw into.
      const std::pair<GLenum, int*> bits[] = {
          {GL_RED_BITS, &windowBits_.redBits},     {GL_GREEN_BITS, &windowBits_.greenBits},
          {GL_BLUE_BITS, &windowBits_.blueBits},   {GL_ALPHA_BITS, &windowBits_.alphaBits},
          {GL_DEPTH_BITS, &windowBits_.depthBits}, {GL_STENCIL_BITS, &windowBits_.stencilBits}};
      for (auto [name, value] : bits) glGetIntegerv(name, value);
      windowBitsKnown_ = true;
    }
  }
  SDL_GL_MakeCurrent(window_, previous);
  return context;
}

void SdlBackend::destroyContext(void* context) {
  if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

bool SdlBackend::makeCurrent(void* context) {
  return SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context)) == 0;
}

void* SdlBackend::procAddress(const char* name) {
  return SDL_GL_GetProcAddress(name);
}

bool SdlBackend::windowDrawable(WindowDrawable& out) const {
  if (!window_ || !windowBitsKnown_) return false;
  out = windowBits_;
  SDL_GL_GetDrawableSize(window_, &out.width, &out.height);
  return true;
}

void SdlBackend::showFrame(GLContext& context, bool fromWindow) {
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window_, &width, &height);
  if (FramePresenter* presenter = context.presenter()) {
    if (!fromWindow)
      presenter->drawFront(0, width, height);
    else if (keepsPresentedFrames())
      presenter->copyFramebufferToFront(0, width, height, true);
    // What views show above the GL view (a banner, a sheet) goes over the frame; a kept frame is the GL's
    // alone, as captures add the views themselves.
    Application* app = Application::shared();
    const Size points = Screen::main().bounds().size;
    if (app && app->keyWindow() && points.width > 0 && points.height > 0) {
      presenter->drawImages(0, width, height,
                            Overlay::collect(app->keyWindow(), width / points.width, height / points.height));
    }
  }
  SDL_GL_SwapWindow(window_);
}

void SdlBackend::pollEvents(Application& app) {
  int windowWidth = 1, windowHeight = 1;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  Size points = Screen::main().bounds().size;
  // The window's keys stand for the on-screen keyboard: text input runs while it is up.
  const bool typing = Keyboard::shared().isVisible();
  if (typing != (SDL_IsTextInputActive() == SDL_TRUE)) typing ? SDL_StartTextInput() : SDL_StopTextInput();
  SDL_Event e;
  while (SDL_PollEvent(&e)) handleEvent(e, app, input_, windowWidth, windowHeight, points);
  // Asked to close, the window leaves the screen at once; the application ends behind it.
  if (app.isQuitting() && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN)) SDL_HideWindow(window_);
}

void SdlBackend::handleEvent(const SDL_Event& e, Application& app, InputState& input, int windowWidth,
                             int windowHeight, Size points) {
  auto toPoints = [&](double px, double py) {
    return Point{px * points.width / std::max(windowWidth, 1),
                 py * points.height / std::max(windowHeight, 1)};
  };
  switch (e.type) {
    case SDL_QUIT:
      app.quit();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          // The button may come up elsewhere: the touch ends here, as cancelled.
          input.mouseDown = false;
          app.cancelAllTouches();
          app.enterBackground();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          app.enterForeground();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          app.quit();
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && !input.mouseDown) {
        input.mouseDown = true;
        app.dispatchTouches(TouchPhase::Began, {{kMouseFinger, toPoints(e.button.x, e.button.y)}});
      }
      break;
    case SDL_MOUSEMOTION:
      if (input.mouseDown && e.motion.which != SDL_TOUCH_MOUSEID) {
        app.dispatchTouches(TouchPhase::Moved, {{kMouseFinger, toPoints(e.motion.x, e.motion.y)}});
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && input.mouseDown) {
        input.mouseDown = false;
        app.dispatchTouches(TouchPhase::Ended, {{kMouseFinger, toPoints(e.button.x, e.button.y)}});
      }
      break;
    case SDL_TEXTINPUT:
      Keyboard::shared().insertText(e.text.text);
      break;
    case SDL_TEXTEDITING:
      // An input method's composition so far; the committed text arrives as text input.
      Keyboard::shared().setMarkedText(e.edit.text);
      break;
    case SDL_KEYDOWN:
      // Keys that make no text of their own: delete, and return, which the keyboard types as a new line.
      if (e.key.keysym.sym == SDLK_BACKSPACE) {
        Keyboard::shared().deleteBackward();
      } else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
        Keyboard::shared().insertText("\n");
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions come normalised to the window.
      long finger = static_cast<long>(e.tfinger.fingerId & 0x3fffffff);
      Point p{e.tfinger.x * points.width, e.tfinger.y * points.height};
      TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                         : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                  : TouchPhase::Moved;
      app.dispatchTouches(phase, {{finger, p}});
      break;
    }
  }
}

void SdlBackend::waitForNextRefresh() {
  using namespace std::chrono;
  auto period = duration_cast<steady_clock::duration>(duration<double>(Clock::kRefreshInterval));
  nextRefresh_ += period;
  auto now = steady_clock::now();
  // After a stall (a debugger, a slow frame) the schedule starts again instead of racing to catch up.
  if (now > nextRefresh_ + 4 * period) nextRefresh_ = now;
  std::this_thread::sleep_until(nextRefresh_);
}

}  // namespace ioskit
