/*
 * Picks the process's backend from IOSKIT_BACKEND, starts it once and applies the frame limit,
 * capture and first-frame logging settings from the environment. present records which context
 * showed the last frame and whether that frame can be read back. capture reads it from that
 * context's presenter, switching contexts only for the read. contextDestroyed forgets a context so
 * that capture does not reach one that is gone.
 */
#include "ioskit/backend/Backend.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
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
  // An unknown name does not stop start-up: it is logged and sdl is used.
  if (name != "sdl") log("IOSKIT_BACKEND '%s' is neither sdl nor headless; using sdl", name.c_str());
  return Kind::Sdl;
}

Backend* Backend::get() {
  // Started once; a backend that failed to start is not tried again.
  static Backend* backend = []() -> Backend* {
    // ES 2.0 is what the engine is written against: a driver that offers more must not let ES 3 slip in.
    Environment::setForLibraries("MESA_GLES_VERSION_OVERRIDE", "2.0");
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
      // Bounds 0 to 1e9. For example "300" makes Application::run return after 300 refreshes. A
      // value parseNumber rejects leaves the limit the constructor set (600 for headless).
      auto n = Environment::parseNumber(frames, 0, 1e9);
      if (n)
        b->frameLimit_ = static_cast<long>(*n);
      else
        log("IOSKIT_FRAMES '%s' is not a count of refreshes; ignored", frames.c_str());
    }
    // Any non-empty IOSKIT_CAPTURE turns keeping on. For IOSKIT_LOG_FIRST_FRAME, any value other
    // than "0" turns logging on.
    if (!Environment::get("IOSKIT_CAPTURE", "").empty()) b->keepPresentedFrames_ = true;
    b->logFirstFrame_ = Environment::get("IOSKIT_LOG_FIRST_FRAME", "0") != "0";
    return b;
  }();
  return backend;
}

void Backend::present(GLContext& context, bool fromWindow) {
  lastPresenter_ = &context;
  // A frame drawn into the window reaches the presenter's front texture only when frames are kept.
  lastFrameKept_ = !fromWindow || keepPresentedFrames_;
  ++presentedFrames_;
  showFrame(context, fromWindow);
  // The counter is incremented before this test, so only the first present ever logs.
  if (presentedFrames_ == 1 && logFirstFrame_) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    log("first frame presented at %.3f ms (monotonic clock)",
        static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6);
  }
}

void Backend::contextDestroyed(GLContext& context) {
  if (lastPresenter_ == &context) lastPresenter_ = nullptr;
}

bool Backend::capture(Bitmap& frame) {
  GLContext* context = lastPresenter_;
  // A frame drawn straight into the window without keeping is not in the front texture, so there
  // is nothing valid to read.
  if (!context || !context->presenter() || !lastFrameKept_) return false;
  GLContext* previous = GLContext::current();
  // The context is switched only when it is not already current; if the switch fails nothing is
  // read.
  if (previous != context && !GLContext::setCurrent(context)) return false;
  bool ok = context->presenter()->readFront(frame);
  // Puts back whatever was current before, null included, so the caller's context is unchanged.
  if (previous != context) GLContext::setCurrent(previous);
  return ok;
}

}  // namespace ioskit
