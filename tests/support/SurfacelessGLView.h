#pragma once

#include "mirelo/platform/GLView.h"

namespace mirelo::test {

// A GL view with no platform surface, for tests that draw into the fixture's framebuffer (or draw
// nothing): it is always ready, and presenting only counts.
class SurfacelessGLView : public GLView {
 public:
  // Frame size only; the design resolution is left for the test to set.
  static SurfacelessGLView* create(float width, float height);
  // Frame size with a design resolution of the same size, stretched.
  static SurfacelessGLView* createStretched(float width, float height);

  void end() override { release(); }
  bool isOpenGLReady() override { return true; }
  void swapBuffers() override { ++swaps; }
  void setKeyboardVisible(bool) override {}

  int swaps = 0;
};

}  // namespace mirelo::test
