/*
 * Headless OpenGL ES 2.0 fixture and pixel comparison helpers. SetUp makes the one process-wide
 * context current, resets GL state and the engine's GLStateCache, and builds a 64x64 offscreen
 * target; resizeTarget rebuilds that target, and TearDown deletes it and unbinds the context.
 * readPixels returns the target with rows top first, and pixel, regionNear and matches index it by
 * converting GL's bottom-left y. Failing comparisons dump images through dumpBitmap and name the
 * paths in their messages.
 */
#include "tests/support/GLFixture.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "ioskit/backend/Backend.h"
#include "mirelo/render/GLStateCache.h"

namespace mirelo::test {
namespace {

std::string currentTestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test this falls back to "gl", so dumps still get a name.
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "gl";
  // Parameterised names carry '/', which is not a file name.
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

std::string describe(const ioskit::Bitmap::Pixel& p) {
  std::ostringstream out;
  out << "(" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]) << ", " << int(p[3]) << ")";
  return out.str();
}

// The difference is checked per channel and is inclusive: with tolerance 2, 253 matches 255 but
// 252 does not.
bool near(const ioskit::Bitmap::Pixel& a, RGBA b, int tolerance) {
  const int e[4] = {b.r, b.g, b.b, b.a};
  for (int i = 0; i < 4; ++i) {
    if (std::abs(int(a[i]) - e[i]) > tolerance) return false;
  }
  return true;
}

}  // namespace

std::string dumpBitmap(const ioskit::Bitmap& bitmap, const std::string& name) {
  std::error_code error;
  // Errors from creating the folder or reading the working directory go into error, not
  // exceptions. Only writePNG's result decides whether a path is returned.
  std::filesystem::create_directories("gl-failures", error);
  std::string path = (std::filesystem::current_path(error) / "gl-failures" / (name + ".png")).string();
  return bitmap.writePNG(path) ? path : std::string();
}

::testing::AssertionResult bitmapsNear(const ioskit::Bitmap& actual, const ioskit::Bitmap& expected,
                                       int tolerance, const std::string& dumpName) {
  auto fail = [&](const std::string& why) {
    // Both images are dumped on any failure, under the same base name with .actual and .expected
    // added.
    std::string a = dumpBitmap(actual, dumpName + ".actual");
    std::string e = dumpBitmap(expected, dumpName + ".expected");
    return ::testing::AssertionFailure() << why << "; actual image: " << (a.empty() ? "(not written)" : a)
                                         << ", expected image: " << (e.empty() ? "(not written)" : e);
  };
  // Sizes are compared first because the loops below index both bitmaps with actual's dimensions.
  if (actual.width() != expected.width() || actual.height() != expected.height()) {
    std::ostringstream why;
    why << "size " << actual.width() << "x" << actual.height() << " differs from " << expected.width() << "x"
        << expected.height();
    return fail(why.str());
  }
  int mismatches = 0;
  std::ostringstream first;
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      auto a = actual.pixel(x, y);
      auto e = expected.pixel(x, y);
      if (!near(a, RGBA{e[0], e[1], e[2], e[3]}, tolerance)) {
        // Every mismatch is counted, but only the first is described, which keeps the message
        // short for a wholly wrong image.
        if (mismatches++ == 0) {
          // Coordinates here are bitmap rows, top first, unlike regionNear's GL coordinates.
          first << "first at (" << x << ", " << y << " from the top): " << describe(a) << " instead of "
                << describe(e);
        }
      }
    }
  }
  if (mismatches == 0) return ::testing::AssertionSuccess();
  std::ostringstream why;
  why << mismatches << " pixels differ by more than " << tolerance << ", " << first.str();
  return fail(why.str());
}

void GLFixture::SetUp() {
  // A fatal assertion returns from SetUp, and gtest then skips the test body.
  ASSERT_EQ(ioskit::Backend::configuredKind(), ioskit::Backend::Kind::Headless)
      << "drawing tests run on the headless backend (IOSKIT_BACKEND=headless)";
  // One context for the whole process: a new one recompiles every pipeline variant, which costs about
  // 0.2 s per test under the sanitizers. It lives until the process ends.
  static ioskit::GLContext* shared = ioskit::GLContext::create(ioskit::GLContext::API::ES2).release();
  context_ = shared;
  ASSERT_TRUE(context_) << "no OpenGL ES 2.0 context";
  ASSERT_TRUE(ioskit::GLContext::setCurrent(context_));
  resetState();
  resizeTarget(64, 64);
}

void GLFixture::TearDown() {
  if (!context_) return;
  // A test may have left another context current. The target's objects must be deleted in the
  // context that made them.
  if (ioskit::GLContext::current() != context_) ioskit::GLContext::setCurrent(context_);
  deleteTarget();
  ioskit::GLContext::setCurrent(nullptr);
}

void GLFixture::resetState() {
  // This drains queued errors, at most 64, so a test's glGetError checks see only errors of its
  // own.
  for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glUseProgram(0);
  const auto& ext = context_->extensions();
  if (ext.vertexArrayObject) ext.bindVertexArrayOES(0);
  GLint units = 0, attributes = 0;
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
  // The loop leaves the last unit active, which is why unit 0 is made active again after it.
  for (GLint unit = 0; unit < units; ++unit) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
  for (GLint a = 0; a < attributes; ++a) {
    GLuint index = static_cast<GLuint>(a);
    glDisableVertexAttribArray(index);
    // Besides disabling the array, the pointer and the constant value (0, 0, 0, 1) are reset to
    // GL's initial state.
    glVertexAttribPointer(index, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glVertexAttrib4f(index, 0, 0, 0, 1);
  }
  for (GLenum cap : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_POLYGON_OFFSET_FILL,
                     GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST}) {
    glDisable(cap);
  }
  // Dither is the one capability GL starts with enabled; the ones above all start disabled.
  glEnable(GL_DITHER);
  glBlendFunc(GL_ONE, GL_ZERO);
  glBlendEquation(GL_FUNC_ADD);
  glBlendColor(0, 0, 0, 0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFFFFFFFFu);
  glDepthFunc(GL_LESS);
  glDepthRangef(0, 1);
  glClearDepthf(1);
  glClearStencil(0);
  glClearColor(0, 0, 0, 0);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glLineWidth(1);
  glPolygonOffset(0, 0);
  glSampleCoverage(1, GL_FALSE);
  glStencilFunc(GL_ALWAYS, 0, 0xFFFFFFFFu);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glHint(GL_GENERATE_MIPMAP_HINT, GL_DONT_CARE);
  // The engine's state cache must not believe in bindings this reset just undid. invalidate keeps the
  // active unit, so tell the cache that unit 0 is active (GL's is, after the loop above).
  GLStateCache::invalidate();
  GLStateCache::bindTextureUnit(0, 0);
}

void GLFixture::deleteTarget() {
  // A zero name means no object, so deleting before any target exists, or deleting twice, does
  // nothing.
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
  if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
  framebuffer_ = colorBuffer_ = depthBuffer_ = 0;
}

void GLFixture::resizeTarget(int width, int height) {
  // A non-positive size fails here, before the current target is touched.
  ASSERT_GT(width, 0);
  ASSERT_GT(height, 0);
  deleteTarget();
  glGenFramebuffers(1, &framebuffer_);
  glGenRenderbuffers(1, &colorBuffer_);
  glGenRenderbuffers(1, &depthBuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
  // The RGBA8 and packed depth-stencil formats come from OES extensions. The single depth-stencil
  // buffer is attached below at both the depth and the stencil points.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  // If the target is incomplete, the method returns here with width_ and height_ unchanged.
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  width_ = width;
  height_ = height;
  glViewport(0, 0, width, height);
  glScissor(0, 0, width, height);
  // The clear colour is set again because a test may have changed it. Depth and stencil clear to
  // whatever clear values are current.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

ioskit::Bitmap GLFixture::readPixels() const {
  ioskit::Bitmap bitmap(width_, height_);
  GLint previous = 0, alignment = 4;
  // The framebuffer binding and pack alignment are saved and restored so that reading leaves the
  // test's state alone. With alignment 4, rows of 4-byte RGBA pixels carry no padding.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bitmap.data());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  // glReadPixels fills rows bottom first; flipping gives rows top first, as a PNG has them.
  bitmap.flipVertically();
  return bitmap;
}

RGBA GLFixture::pixel(int x, int y) const {
  // The whole target is read to get one pixel. y is converted from GL's origin: in a 64-high
  // target, y 0 is bitmap row 63.
  auto p = readPixels().pixel(x, height_ - 1 - y);
  return RGBA{p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult GLFixture::pixelNear(int x, int y, RGBA expected, int tolerance) const {
  return regionNear(x, y, 1, 1, expected, tolerance);
}

::testing::AssertionResult GLFixture::regionNear(int x, int y, int w, int h, RGBA expected,
                                                 int tolerance) const {
  // For example, (60, 0, 8, 8) fails in a 64x64 target because 60 + 8 > 64. Checking first avoids
  // indexing past the bitmap.
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width_ || y + h > height_) {
    return ::testing::AssertionFailure() << "region (" << x << ", " << y << ", " << w << ", " << h
                                         << ") is not inside the " << width_ << "x" << height_ << " target";
  }
  ioskit::Bitmap actual = readPixels();
  for (int gy = y; gy < y + h; ++gy) {
    for (int gx = x; gx < x + w; ++gx) {
      auto p = actual.pixel(gx, height_ - 1 - gy);
      // The loop stops at the first mismatch, reports it in GL coordinates and dumps only the
      // actual image.
      if (!near(p, expected, tolerance)) {
        std::string path = dumpBitmap(actual, currentTestName() + ".actual");
        ioskit::Bitmap::Pixel e{expected.r, expected.g, expected.b, expected.a};
        return ::testing::AssertionFailure()
               << "pixel (" << gx << ", " << gy << ") is " << describe(p) << ", expected " << describe(e)
               << " within " << tolerance << "; actual image: " << (path.empty() ? "(not written)" : path);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult GLFixture::matches(const ioskit::Bitmap& expected, int tolerance) const {
  // The expected bitmap must have rows top first, as readPixels returns them.
  return bitmapsNear(readPixels(), expected, tolerance, currentTestName());
}

}  // namespace mirelo::test
