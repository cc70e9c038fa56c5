#pragma once

#include <EGL/egl.h>

#include "ioskit/backend/Backend.h"

namespace ioskit {

// No display: ES 2.0 contexts on EGL's surfaceless platform (Mesa), a virtual clock, and input only from
// the Headless API. Presented frames are counted and the last one kept for capture.
class HeadlessBackend : public Backend {
 public:
  HeadlessBackend() { frameLimit_ = 600; }
  bool start();

  Kind kind() const override { return Kind::Headless; }
  void* createContext(void* shareWith) override;
  void destroyContext(void* context) override;
  bool makeCurrent(void* context) override;
  void* procAddress(const char* name) override;
  void pollEvents(Application&) override {}
  void waitForNextRefresh() override {}

 protected:
  void showFrame(GLContext&, bool) override {}

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLConfig config_ = nullptr;
};

}  // namespace ioskit
