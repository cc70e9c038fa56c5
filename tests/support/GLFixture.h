#pragma once

// GLFixture: the base of every test that draws with OpenGL ES 2.0.
//
//   class SpriteDrawTest : public mirelo::test::GLFixture {};
//   TEST_F(SpriteDrawTest, DrawsRed) {
//     resizeTarget(32, 16);                   // optional; the target starts at 64 x 64
//     glClearColor(1, 0, 0, 1); glClear(GL_COLOR_BUFFER_BIT);
//     EXPECT_TRUE(pixelNear(3, 4, {255, 0, 0, 255}));           // GL coordinates: (0, 0) is bottom left
//     EXPECT_TRUE(regionNear(0, 0, 32, 16, {255, 0, 0, 255}));
//     EXPECT_TRUE(matches(expectedBitmap));                     // rows top first, as a PNG
//   }
//
// Each test gets the suite's ES 2.0 context on EGL's surfaceless platform (Mesa llvmpipe; the version is
// forced to 2.0 with MESA_GLES_VERSION_OVERRIDE, so ES 3 calls cannot slip in), made current and reset to
// GL's initial state (bindings, switches, blend, depth, stencil, pixel store, vertex attributes; the engine's
// GLStateCache is invalidated to match, with unit 0 active), and an
// offscreen framebuffer (RGBA8 colour, 24-bit depth with 8-bit stencil) bound with the viewport and scissor
// box covering it. The context is made once per process (a new one costs about 0.2 s under the sanitizers):
// objects a test leaves behind stay, state does not. A test that needs a context of its own creates one
// with ioskit::GLContext::create and makes context() current again before it returns. The
// comparisons allow `tolerance` per channel (default 2, for filtering and blending). A failing one writes
// the actual image (and, for matches(), the expected one) as PNG files named after the test into
// gl-failures/ under the working directory (ctest: the build's tests folder) and names them in the message.
// The context is created through ioskit::GLContext (headless backend), so what a test draws is drawn the
// way the engine draws.

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ioskit/Bitmap.h"
#include "ioskit/GLContext.h"

namespace mirelo::test {

struct RGBA {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Compares two bitmaps channel by channel; on failure dumps both as PNG under the given name.
::testing::AssertionResult bitmapsNear(const ioskit::Bitmap& actual, const ioskit::Bitmap& expected,
                                       int tolerance, const std::string& dumpName);
// Writes a bitmap to gl-failures/<name>.png; returns the path written (empty on failure).
std::string dumpBitmap(const ioskit::Bitmap& bitmap, const std::string& name);

class GLFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the target with a new one of this size (cleared to transparent black) and binds it.
  void resizeTarget(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  GLuint framebuffer() const { return framebuffer_; }
  ioskit::GLContext* context() const { return context_; }

  // The whole target, rows top first.
  ioskit::Bitmap readPixels() const;
  // One pixel in GL coordinates (origin bottom left).
  RGBA pixel(int x, int y) const;

  ::testing::AssertionResult pixelNear(int x, int y, RGBA expected, int tolerance = 2) const;
  // Every pixel of a rectangle in GL coordinates.
  ::testing::AssertionResult regionNear(int x, int y, int w, int h, RGBA expected, int tolerance = 2) const;
  ::testing::AssertionResult matches(const ioskit::Bitmap& expected, int tolerance = 2) const;

 private:
  void deleteTarget();
  void resetState();

  ioskit::GLContext* context_ = nullptr;
  GLuint framebuffer_ = 0;
  GLuint colorBuffer_ = 0;
  GLuint depthBuffer_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace mirelo::test
