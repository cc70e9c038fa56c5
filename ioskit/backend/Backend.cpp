#include "ioskit/backend/Backend.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "ioskit/Bitmap.h"
#include "ioskit/Environment.h"
#include "ioskit/GLContext.h"
#include "ioskit/Log.h"
#include "ioskit/backend/FramePresenter.h"
#include "ioskit/backend/HeadlessBackend.h"
#include "ioskit/backend/SdlBackend.h"

namespace ioskit {

Backend::Kind Backend::configuredKind() {
  std::string name = Environment::get("IOSKIT_BACKEND", "sdl");
  if (name == "headless") return Kind::Headless;
  if (name != "sdl") log("IOSKIT_BACKEND '%s' is neither sdl nor headless; using sdl", name.c_str());
  return Kind::Sdl;
}

Backend* Backend::get() {
  // Started once; a backend that failed to start is not tried again.
  static Backend* backend = []() -> Backend* {
    // ES 2.0 is what the engine is written against: a driver that offers more must not let ES 3 slip in.
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    Backend* b = nullptr;
    if (configuredKind() == Kind::Headless) {
      auto* headless = new HeadlessBackend();
      if (headless->start())
        b = headless;
      else
        delete headless;
    } else {
      auto* sdl = new SdlBackend();
      if (sdl->start())
        b = sdl;
      else
        delete sdl;
    }
    if (!b) {
      log("ioskit: the %s backend cannot start", configuredKind() == Kind::Headless ? "headless" : "sdl");
      return nullptr;
    }
    std::string frames = Environment::get("IOSKIT_FRAMES", "");
    if (!frames.empty()) {
      auto n = Environment::parseNumber(frames, 0, 1e9);
      if (n)
        b->frameLimit_ = static_cast<long>(*n);
      else
        log("IOSKIT_FRAMES '%s' is not a count of refreshes; ignored", frames.c_str());
    }
    return b;
  }();
  return backend;
}

void Backend::present(GLContext& context) {
  lastPresenter_ = &context;
  ++presentedFrames_;
  showFrame(context);
}

void Backend::contextDestroyed(GLContext& context) {
  if (lastPresenter_ == &context) lastPresenter_ = nullptr;
}

bool Backend::capture(Bitmap& frame) {
  GLContext* context = lastPresenter_;
  if (!context || !context->presenter()) return false;
  GLContext* previous = GLContext::current();
  if (previous != context && !GLContext::setCurrent(context)) return false;
  bool ok = context->presenter()->readFront(frame);
  if (previous != context) GLContext::setCurrent(previous);
  return ok;
}

}  // namespace ioskit
