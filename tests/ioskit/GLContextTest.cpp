/*
 * Exercises the GL side of ioskit against a live OpenGL ES 2 context supplied by GLFixture, which
 * also provides the fixture's framebuffer, its width and height, and the pixel checks regionNear
 * and readPixels. Most tests follow one path: layerOf describes a layer, makeSurface binds an
 * engine framebuffer and renderbuffer and asks the current context to back the renderbuffer from
 * that layer, drawMarker draws, and presentRenderbuffer keeps the frame for Headless to count,
 * capture or save. The renderbuffer that got layer storage must be bound when presenting. Later
 * tests check that the presenter restores GL state, when a window framebuffer may stand in for a
 * layer, how failed bitmap comparisons are dumped, and how the extension table is built from a
 * string and a loader.
 */
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "ioskit/Bitmap.h"
#include "ioskit/GLContext.h"
#include "ioskit/GLLayer.h"
#include "ioskit/Headless.h"
#include "ioskit/backend/FramePresenter.h"
#include "ioskit/gl/GLExtensions.h"
#include "tests/support/GLFixture.h"

namespace ioskit {
namespace {

using mirelo::test::GLFixture;
using mirelo::test::RGBA;

// Each test starts with the fixture's context current; every GL call below acts on that context
// unless a test switches it.
class GLContextTest : public GLFixture {
 protected:
  // The engine's side of a GL surface: its own framebuffer whose colour renderbuffer gets storage from a
  // layer.
  struct EngineSurface {
    // Both names stay 0 until makeSurface generates them; GL silently ignores deleting the name 0,
    // so a surface that was never made can still be destroyed.
    GLuint framebuffer = 0, colorBuffer = 0;
    // The surface is a local in each test body, so it is destroyed before fixture teardown, while
    // the fixture's context is still current.
    ~EngineSurface() {
      glDeleteFramebuffers(1, &framebuffer);
      glDeleteRenderbuffers(1, &colorBuffer);
    }
  };

  // The framebuffer and renderbuffer are bound first because renderbufferStorageFromLayer acts on
  // whatever renderbuffer is bound, and it refuses when none is. The attachment is made only after
  // storage exists. On a false return the names are already generated, and the destructor still
  // frees them.
  bool makeSurface(EngineSurface& surface, GLLayer& layer) {
    glGenFramebuffers(1, &surface.framebuffer);
    glGenRenderbuffers(1, &surface.colorBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, surface.colorBuffer);
    if (!context()->renderbufferStorageFromLayer(GL_RENDERBUFFER, &layer)) return false;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface.colorBuffer);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }

  // The layer's pixel size is its bounds times its scale: 16 by 8 points at scale 2 gives a 32 by
  // 16 renderbuffer.
  static GLLayer layerOf(double w, double h, double scale, const char* format = kColorFormatRGBA8) {
    GLLayer layer;
    layer.setBounds(Rect{{0, 0}, {w, h}});
    layer.setContentsScale(scale);
    layer.setDrawableProperties({false, format});
    return layer;
  }

  // Red in the bottom-left quarter over a blue clear, so that orientation mistakes show.
  static void drawMarker(int w, int h) {
    // The viewport covers the whole target so that the first clear fills it blue.
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor limits the second clear to the box from the origin at GL's bottom-left corner.
    // For 32 by 16 that box is x < 16 and y < 8.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, w / 2, h / 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Turning the scissor back off keeps later clears in the test from being clipped to the
    // quarter.
    glDisable(GL_SCISSOR_TEST);
  }
};

TEST_F(GLContextTest, ContextIsOpenGLES2AndClearColourReadsBack) {
  std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // rfind with a start position of 0 only matches at the beginning, so this is a prefix test on
  // the version string.
  EXPECT_EQ(version.rfind("OpenGL ES 2.0", 0), 0u) << version;
  glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // 0.2, 0.4 and 0.6 of 255 give 51, 102 and 153.
  EXPECT_TRUE(regionNear(0, 0, width(), height(), {51, 102, 153, 255}));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLContextTest, OnlyES2IsOfferedAndSharedContextsSeeEachOthersObjects) {
  // Asking for ES1 or ES3 yields an empty result rather than a context.
  EXPECT_FALSE(GLContext::create(GLContext::API::ES1));
  EXPECT_FALSE(GLContext::create(GLContext::API::ES3));
  GLuint texture = 0;
  // Binding the texture makes it an object. A name that is only generated is not yet a texture,
  // and glIsTexture would report false even in the shared context.
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  auto shared = GLContext::create(GLContext::API::ES2, context());
  auto alone = GLContext::create(GLContext::API::ES2);
  ASSERT_TRUE(shared && alone);
  EXPECT_EQ(GLContext::current(), context()) << "creating a context leaves the current one alone";
  ASSERT_TRUE(GLContext::setCurrent(shared.get()));
  // The shared context sees the texture; the independent one made without a share partner does
  // not.
  EXPECT_TRUE(glIsTexture(texture));
  ASSERT_TRUE(GLContext::setCurrent(alone.get()));
  EXPECT_FALSE(glIsTexture(texture));
  // The fixture's context is made current again before the delete, so the texture is removed from
  // the context that owns it.
  ASSERT_TRUE(GLContext::setCurrent(context()));
  glDeleteTextures(1, &texture);
}

// Cases give point size, scale and format, then the expected pixel size and internal format. In
// the last case 10.5 times 2 is 21 and 7.25 times 2 is 14.5, which becomes 15.
TEST_F(GLContextTest, RenderbufferStorageTakesTheLayersPixelSizeAndFormat) {
  struct Case {
    double w, h, scale;
    const char* format;
    GLint width, height, internalFormat;
  } cases[] = {
      {568, 320, 2, kColorFormatRGBA8, 1136, 640, GL_RGBA8_OES},
      {40, 30, 1, kColorFormatRGB565, 40, 30, GL_RGB565},
      {10.5, 7.25, 2, kColorFormatRGBA8, 21, 15, GL_RGBA8_OES},
  };
  for (const Case& c : cases) {
    GLLayer layer = layerOf(c.w, c.h, c.scale, c.format);
    EngineSurface surface;
    ASSERT_TRUE(makeSurface(surface, layer)) << c.w << "x" << c.h;
    GLint w = 0, h = 0, format = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(format, c.internalFormat);
  }
}

TEST_F(GLContextTest, RenderbufferStorageRefusesWhatCannotBeBacked) {
  GLLayer good = layerOf(8, 8, 1);
  GLLayer empty = layerOf(0, 8, 2);
  // A width of 100000 is expected to be more than a renderbuffer can be given.
  GLLayer huge = layerOf(100000, 8, 1);
  GLuint rb = 0;
  glGenRenderbuffers(1, &rb);
  // With nothing bound to GL_RENDERBUFFER there is nothing to give storage to.
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  EXPECT_FALSE(context()->renderbufferStorageFromLayer(GL_RENDERBUFFER, &good)) << "no renderbuffer bound";
  glBindRenderbuffer(GL_RENDERBUFFER, rb);
  EXPECT_FALSE(context()->renderbufferStorageFromLayer(GL_RENDERBUFFER, nullptr));
  EXPECT_FALSE(context()->renderbufferStorageFromLayer(GL_RENDERBUFFER, &empty));
  EXPECT_FALSE(context()->renderbufferStorageFromLayer(GL_RENDERBUFFER, &huge));
  // Only the GL_RENDERBUFFER target is accepted.
  EXPECT_FALSE(context()->renderbufferStorageFromLayer(GL_FRAMEBUFFER, &good));
  // This check runs before the one successful storage call at the end, because presenting needs a
  // renderbuffer backed by a layer.
  EXPECT_FALSE(context()->presentRenderbuffer(GL_RENDERBUFFER)) << "no storage from a layer yet";
  auto other = GLContext::create(GLContext::API::ES2);
  // A context that is not current refuses, even with a valid layer and a renderbuffer bound.
  EXPECT_FALSE(other->renderbufferStorageFromLayer(GL_RENDERBUFFER, &good)) << "not the current context";
  EXPECT_TRUE(context()->renderbufferStorageFromLayer(GL_RENDERBUFFER, &good));
  // None of the refused calls left a GL error behind.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glDeleteRenderbuffers(1, &rb);
}

TEST_F(GLContextTest, PresentKeepsTheFrameForCaptureTopRowFirst) {
  for (const char* format : {kColorFormatRGBA8, kColorFormatRGB565}) {
    SCOPED_TRACE(format);
    GLLayer layer = layerOf(16, 8, 2, format);
    EngineSurface surface;
    ASSERT_TRUE(makeSurface(surface, layer));
    // The layer is 16 by 8 at scale 2, so it is drawn at 32 by 16 pixels.
    drawMarker(32, 16);
    unsigned long before = Headless::presentedFrames();
    ASSERT_TRUE(context()->presentRenderbuffer(GL_RENDERBUFFER));
    // Each successful present adds exactly one to the headless frame counter.
    EXPECT_EQ(Headless::presentedFrames(), before + 1);
    // Drawing after the present does not change the kept frame.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    Bitmap frame;
    ASSERT_TRUE(Headless::captureFrame(frame));
    ASSERT_EQ(frame.width(), 32);
    ASSERT_EQ(frame.height(), 16);
    Bitmap expected(32, 16);
    // The capture is top row first, so GL's bottom rows (GL y below 8) become bitmap rows 8 to 15.
    // Red sits at x below 16 and y at least 8. Both colours are exact in RGB565 as well, so a
    // tolerance of 0 holds for both formats.
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 32; ++x)
        expected.setPixel(x, y,
                          x < 16 && y >= 8 ? Bitmap::Pixel{255, 0, 0, 255} : Bitmap::Pixel{0, 0, 255, 255});
    }
    EXPECT_TRUE(mirelo::test::bitmapsNear(frame, expected, 0, "PresentKeepsTheFrame"));

    // Saving and rereading the PNG must reproduce the captured frame exactly.
    std::string path = (std::filesystem::temp_directory_path() / "ioskit-capture.png").string();
    ASSERT_TRUE(Headless::saveFrame(path));
    Bitmap reread;
    ASSERT_TRUE(Bitmap::readPNG(path, reread));
    EXPECT_TRUE(mirelo::test::bitmapsNear(reread, frame, 0, "PresentKeepsTheFrame.png"));
    std::filesystem::remove(path);
  }
}

// Presenting needs the layer's renderbuffer bound to GL_RENDERBUFFER. Both a stranger renderbuffer
// and the wrong target are refused without counting a frame.
TEST_F(GLContextTest, PresentNeedsTheLayersRenderbufferBound) {
  GLLayer layer = layerOf(4, 4, 1);
  EngineSurface surface;
  ASSERT_TRUE(makeSurface(surface, layer));
  GLuint stranger = 0;
  glGenRenderbuffers(1, &stranger);
  glBindRenderbuffer(GL_RENDERBUFFER, stranger);
  unsigned long before = Headless::presentedFrames();
  EXPECT_FALSE(context()->presentRenderbuffer(GL_RENDERBUFFER));
  glBindRenderbuffer(GL_RENDERBUFFER, surface.colorBuffer);
  EXPECT_FALSE(context()->presentRenderbuffer(GL_FRAMEBUFFER));
  EXPECT_EQ(Headless::presentedFrames(), before);
  glDeleteRenderbuffers(1, &stranger);
}

// Shaders are deleted right after they are attached; GL keeps them alive while the program holds
// them. Compile errors are not checked here; they surface as a failed link, which returns 0.
GLuint linkTrivialProgram() {
  const char* vs = "attribute vec4 p; void main() { gl_Position = p; }";
  const char* fs = "void main() { gl_FragColor = vec4(1.0); }";
  GLuint program = glCreateProgram();
  for (auto [kind, source] : {std::pair{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  return ok ? program : 0;
}

// Everything the presenter may touch, read back from GL.
std::map<std::string, std::vector<GLint>> snapshotState() {
  // Each entry maps a label to the integers read back, so two snapshots compare with map equality.
  std::map<std::string, std::vector<GLint>> s;
  auto ints = [&](const char* name, GLenum e, int n) {
    std::vector<GLint> v(n);
    glGetIntegerv(e, v.data());
    s[name] = v;
  };
  ints("framebuffer", GL_FRAMEBUFFER_BINDING, 1);
  ints("renderbuffer", GL_RENDERBUFFER_BINDING, 1);
  ints("program", GL_CURRENT_PROGRAM, 1);
  ints("activeTexture", GL_ACTIVE_TEXTURE, 1);
  ints("texture", GL_TEXTURE_BINDING_2D, 1);
  ints("arrayBuffer", GL_ARRAY_BUFFER_BINDING, 1);
  // Reading this binding needs the OES vertex-array extension, which the one test calling this
  // function asserts first.
  ints("vertexArray", GL_VERTEX_ARRAY_BINDING_OES, 1);
  ints("viewport", GL_VIEWPORT, 4);
  ints("scissorBox", GL_SCISSOR_BOX, 4);
  ints("packAlignment", GL_PACK_ALIGNMENT, 1);
  ints("unpackAlignment", GL_UNPACK_ALIGNMENT, 1);
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  // The GLboolean mask values widen to GLint so they fit the same map.
  s["colorMask"] = {mask[0], mask[1], mask[2], mask[3]};
  for (auto [name, cap] : {std::pair{"blend", GL_BLEND},
                           {"depth", GL_DEPTH_TEST},
                           {"scissor", GL_SCISSOR_TEST},
                           {"stencil", GL_STENCIL_TEST},
                           {"cull", GL_CULL_FACE}}) {
    s[name] = {glIsEnabled(cap)};
  }
  // The texture on unit 0 is read by switching to that unit and back, so taking the snapshot
  // itself leaves the active unit as it was.
  GLint previous = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &previous);
  glActiveTexture(GL_TEXTURE0);
  ints("texture0", GL_TEXTURE_BINDING_2D, 1);
  glActiveTexture(static_cast<GLenum>(previous));
  // Attributes 0 and 1 are read; the test sets up attribute 0 and leaves 1 at its defaults.
  for (GLuint a = 0; a < 2; ++a) {
    std::vector<GLint> v;
    for (GLenum e : {GL_VERTEX_ATTRIB_ARRAY_ENABLED, GL_VERTEX_ATTRIB_ARRAY_SIZE, GL_VERTEX_ATTRIB_ARRAY_TYPE,
                     GL_VERTEX_ATTRIB_ARRAY_STRIDE, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING}) {
      GLint x = 0;
      glGetVertexAttribiv(a, e, &x);
      v.push_back(x);
    }
    void* p = nullptr;
    glGetVertexAttribPointerv(a, GL_VERTEX_ATTRIB_ARRAY_POINTER, &p);
    // The pointer is a buffer offset, 12 in the test, so it fits in a GLint.
    v.push_back(static_cast<GLint>(reinterpret_cast<intptr_t>(p)));
    s["attrib" + std::to_string(a)] = v;
  }
  return s;
}

// The engine's state cache trusts what it set: presenting, and drawing the frame into a window, must leave
// every binding and switch as it found them, inside and outside a vertex-array object.
TEST_F(GLContextTest, PresentAndWindowDrawLeaveTheGLStateAsTheyFoundIt) {
  // This test needs vertex-array objects; without them the inside-a-VAO pass could not run.
  const auto& ext = context()->extensions();
  ASSERT_TRUE(ext.vertexArrayObject);
  GLLayer layer = layerOf(16, 16, 1);
  EngineSurface surface;
  ASSERT_TRUE(makeSurface(surface, layer));
  drawMarker(16, 16);

  GLuint textures[2], buffers[2], vao = 0;
  glGenTextures(2, textures);
  glGenBuffers(2, buffers);
  ext.genVertexArraysOES(1, &vao);
  // Attribute arrays and the element binding live in the bound vertex-array object, so the
  // presenter must restore state both with the default one and with an application VAO bound.
  for (bool insideVao : {false, true}) {
    SCOPED_TRACE(insideVao ? "vertex array bound" : "default vertex array");
    ext.bindVertexArrayOES(insideVao ? vao : 0);
    GLuint program = linkTrivialProgram();
    ASSERT_NE(program, 0u);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    // The active unit is left at 3 with a texture on it, while unit 0 holds another, so a
    // presenter that uses unit 0 must restore both the unit and its binding.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    // A stride of 24 and an offset of 12 are non-default values a restore would visibly get wrong.
    glVertexAttribPointer(0, 3, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(0);
    // The array-buffer binding now differs from the buffer captured by attribute 0, so the
    // snapshot can tell the two apart.
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    glViewport(3, 4, 5, 6);
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 2, 3, 4);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    // Both alignments are moved off their default of 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Present acts on the bound renderbuffer, so the layer's one is bound last.
    glBindRenderbuffer(GL_RENDERBUFFER, surface.colorBuffer);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the set-up itself is valid";
    auto before = snapshotState();

    ASSERT_TRUE(context()->presentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_EQ(snapshotState(), before) << "present";
    // drawFront draws the kept frame into the fixture's framebuffer at the fixture's size.
    ASSERT_TRUE(context()->presenter()->drawFront(framebuffer(), width(), height()));
    EXPECT_EQ(snapshotState(), before) << "window draw";
    Bitmap frame;
    ASSERT_TRUE(Headless::captureFrame(frame));
    EXPECT_EQ(snapshotState(), before) << "capture";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Program, switches, mask and alignments go back to defaults so that the second pass starts
    // from the same state.
    glUseProgram(0);
    glDeleteProgram(program);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }
  // The VAO is unbound before it is deleted, and before the fixture's framebuffer is read.
  ext.bindVertexArrayOES(0);
  // The window draw stretched the 16x16 frame over the 64x64 target: red bottom-left quarter, blue elsewhere.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
  // The 16x16 marker scaled to 64x64 puts red over 0 to 32 on each axis; 2 pixels are left off
  // each edge of the checked regions.
  EXPECT_TRUE(regionNear(2, 2, 28, 28, {255, 0, 0, 255}));
  EXPECT_TRUE(regionNear(34, 2, 28, 60, {0, 0, 255, 255}));
  EXPECT_TRUE(regionNear(2, 34, 28, 28, {0, 0, 255, 255}));
  ext.deleteVertexArraysOES(1, &vao);
  glDeleteTextures(2, textures);
  glDeleteBuffers(2, buffers);
}

// A 2x2 frame drawn over a 64x64 window: nearest filtering shows four flat quarters, where a linear filter
// would blend colours across their borders. And a frame drawn straight into a framebuffer (the window's, in
// a real window) is kept for capture by copying that framebuffer whole.
TEST_F(GLContextTest, WindowDrawShowsPixelsUnfilteredAndAFramebufferCanBeKept) {
  // Each layer pixel covers a 32 by 32 block of the 64 by 64 target, and a tolerance of 0 rules
  // out any blended border.
  GLLayer layer = layerOf(2, 2, 1);
  EngineSurface surface;
  ASSERT_TRUE(makeSurface(surface, layer));
  drawMarker(2, 2);
  ASSERT_TRUE(context()->presentRenderbuffer(GL_RENDERBUFFER));
  ASSERT_TRUE(context()->presenter()->drawFront(framebuffer(), width(), height()));
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
  EXPECT_TRUE(regionNear(0, 0, 32, 32, {255, 0, 0, 255}, 0));
  EXPECT_TRUE(regionNear(32, 0, 32, 64, {0, 0, 255, 255}, 0));
  EXPECT_TRUE(regionNear(0, 32, 32, 32, {0, 0, 255, 255}, 0));

  // The fixture's 64x64 target now holds the enlarged marker: keep it as the presented frame.
  ASSERT_TRUE(context()->presenter()->copyFramebufferToFront(framebuffer(), width(), height(), true));
  Bitmap kept;
  ASSERT_TRUE(context()->presenter()->readFront(kept));
  EXPECT_TRUE(mirelo::test::bitmapsNear(kept, readPixels(), 0, "GLContextTest.kept"));
  // A zero width is refused.
  EXPECT_FALSE(context()->presenter()->copyFramebufferToFront(framebuffer(), 0, 64, true));
}

// When the window's own framebuffer may stand in for the layer's renderbuffer: same pixel size, exactly
// 8-bit RGBA, and at least the depth and stencil the engine asks for.
TEST(GLContextWindowTest, WindowFramebufferStandsInOnlyForAMatchingLayer) {
  // A 1136 by 640 window with 8-bit colour channels, 24 depth bits and 8 stencil bits.
  const Backend::WindowDrawable window{1136, 640, 8, 8, 8, 8, 24, 8};
  // Returns a copy of the base window with one change applied, so each case differs from it in one
  // field.
  auto with = [&](auto change) {
    Backend::WindowDrawable w = window;
    change(w);
    return w;
  };
  struct Case {
    const char* name;
    Backend::WindowDrawable window;
    int layerWidth, layerHeight;
    bool layerHasAlpha;
    int depth, stencil;
    bool fits;
  } cases[] = {
      {"matching, depth and stencil", window, 1136, 640, true, 24, 8, true},
      {"matching, no depth asked", window, 1136, 640, true, 0, 0, true},
      {"deeper window than asked", with([](auto& w) { w.depthBits = 32; }), 1136, 640, true, 16, 0, true},
      {"layer narrower", window, 1134, 640, true, 24, 8, false},
      {"layer taller", window, 1136, 642, true, 24, 8, false},
      {"empty layer", with([](auto& w) { w.width = w.height = 0; }), 0, 0, true, 0, 0, false},
      {"RGB565 layer", window, 1136, 640, false, 0, 0, false},
      {"window without alpha", with([](auto& w) { w.alphaBits = 0; }), 1136, 640, true, 0, 0, false},
      {"window of 10-bit colour", with([](auto& w) { w.redBits = w.greenBits = w.blueBits = 10; }), 1136, 640,
       true, 0, 0, false},
      {"window without depth", with([](auto& w) { w.depthBits = 0; }), 1136, 640, true, 24, 8, false},
      {"window without stencil", with([](auto& w) { w.stencilBits = 0; }), 1136, 640, true, 24, 8, false},
  };
  // A fit needs an exact pixel size match, a layer with alpha, 8-bit RGBA exactly, and at least
  // the depth and stencil asked for. An empty layer never fits.
  for (const Case& c : cases) {
    EXPECT_EQ(GLContext::drawableFitsLayer(c.window, c.layerWidth, c.layerHeight, c.layerHasAlpha, c.depth,
                                           c.stencil),
              c.fits)
        << c.name;
  }
}

// A difference of 10 in one channel passes at tolerance 10 and fails at 9. The failure names the
// first differing pixel and writes both images under gl-failures, named from the label. Different
// sizes fail even at tolerance 255.
TEST_F(GLContextTest, FailedComparisonWritesBothImages) {
  Bitmap actual(4, 2), expected(4, 2);
  expected.setPixel(3, 1, {10, 0, 0, 0});
  EXPECT_TRUE(mirelo::test::bitmapsNear(actual, expected, 10, "unused"));
  auto result = mirelo::test::bitmapsNear(actual, expected, 9, "GLContextTest.dump");
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("first at (3, 1"), std::string::npos) << result.message();
  Bitmap reread;
  ASSERT_TRUE(Bitmap::readPNG("gl-failures/GLContextTest.dump.expected.png", reread));
  EXPECT_EQ(reread.pixel(3, 1), (Bitmap::Pixel{10, 0, 0, 0}));
  EXPECT_TRUE(Bitmap::readPNG("gl-failures/GLContextTest.dump.actual.png", reread));
  EXPECT_FALSE(mirelo::test::bitmapsNear(Bitmap(4, 3), actual, 255, "GLContextTest.size"));
  std::filesystem::remove_all("gl-failures");
}

// A fake driver: hands out a pointer for every name in `resolvable`.
std::vector<std::string> gResolvable;
// A global list is used because the loader is a plain function pointer with no context argument.
// Any non-null pointer serves; the table never calls it here.
void* fakeLoader(const char* name) {
  for (const auto& n : gResolvable) {
    if (n == name) return reinterpret_cast<void*>(&fakeLoader);
  }
  return nullptr;
}

// An extension counts only when its name appears as a whole space-separated token and every one of
// its functions resolves. Otherwise its flag is false and its pointers are null.
TEST(GLExtensionsTest, ExtensionCountsOnlyWhenListedAndEveryFunctionResolves) {
  const std::vector<std::string> allFunctions = {"glGenVertexArraysOES",
                                                 "glBindVertexArrayOES",
                                                 "glDeleteVertexArraysOES",
                                                 "glIsVertexArrayOES",
                                                 "glMapBufferOES",
                                                 "glUnmapBufferOES",
                                                 "glGetBufferPointervOES",
                                                 "glDiscardFramebufferEXT",
                                                 "glRenderbufferStorageMultisampleAPPLE",
                                                 "glResolveMultisampleFramebufferAPPLE"};
  struct Case {
    const char* name;
    const char* extensions;
    std::vector<std::string> missing;
    bool vao, map, discard, apple;
  } cases[] = {
      {"all listed",
       "GL_OES_vertex_array_object GL_OES_mapbuffer GL_EXT_discard_framebuffer "
       "GL_APPLE_framebuffer_multisample",
       {},
       true,
       true,
       true,
       true},
      {"none listed, pointers handed out", "GL_OES_rgb8_rgba8", {}, false, false, false, false},
      {"listed but one function missing",
       "GL_OES_vertex_array_object GL_EXT_discard_framebuffer",
       {"glIsVertexArrayOES", "glDiscardFramebufferEXT"},
       false,
       false,
       false,
       false},
      {"a longer name is not the name",
       "GL_OES_mapbuffer_range GL_EXT_discard_framebuffer2 "
       "XGL_OES_vertex_array_object",
       {},
       false,
       false,
       false,
       false},
      {"last in the string", "GL_EXT_foo GL_OES_mapbuffer", {}, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gResolvable.clear();
    for (const auto& f : allFunctions) {
      // Every function resolves except those the case names as missing.
      if (std::find(c.missing.begin(), c.missing.end(), f) == c.missing.end()) gResolvable.push_back(f);
    }
    auto t = gl::GLExtensions::load(c.extensions, &fakeLoader);
    EXPECT_EQ(t.vertexArrayObject, c.vao);
    EXPECT_EQ(t.bindVertexArrayOES != nullptr, c.vao);
    EXPECT_EQ(t.genVertexArraysOES != nullptr, c.vao);
    EXPECT_EQ(t.mapBuffer, c.map);
    EXPECT_EQ(t.mapBufferOES != nullptr, c.map);
    EXPECT_EQ(t.discardFramebuffer, c.discard);
    EXPECT_EQ(t.discardFramebufferEXT != nullptr, c.discard);
    EXPECT_EQ(t.appleFramebufferMultisample, c.apple);
    EXPECT_EQ(t.renderbufferStorageMultisampleAPPLE != nullptr, c.apple);
  }
  // A null extension string lists nothing, and has() matches neither a two-name string nor an
  // empty name.
  EXPECT_FALSE(gl::GLExtensions::load(nullptr, &fakeLoader).has("GL_OES_mapbuffer"));
  EXPECT_FALSE(gl::GLExtensions::load("GL_A GL_B", &fakeLoader).has("GL_A GL_B"));
  EXPECT_FALSE(gl::GLExtensions::load("GL_A", &fakeLoader).has(""));
}

// The current table is the one held by the current context.
TEST_F(GLContextTest, MesaTableHasWhatItListsAndNotAppleMultisample) {
  const auto& t = gl::GLExtensions::current();
  EXPECT_EQ(&t, &context()->extensions());
  EXPECT_TRUE(t.vertexArrayObject);
  EXPECT_TRUE(t.mapBuffer);
  EXPECT_TRUE(t.discardFramebuffer);
  // Mesa resolves the function although it does not offer the extension: the table must not.
  ASSERT_FALSE(t.has("GL_APPLE_framebuffer_multisample"));
  // The loader does hand out this function, so the false flag below comes from the extension
  // string alone.
  EXPECT_NE(reinterpret_cast<void*>(eglGetProcAddress("glRenderbufferStorageMultisampleAPPLE")), nullptr);
  EXPECT_FALSE(t.appleFramebufferMultisample);
  EXPECT_EQ(t.renderbufferStorageMultisampleAPPLE, nullptr);
  // With no context current the table is empty; the fixture's context is then made current again
  // for teardown.
  GLContext::setCurrent(nullptr);
  EXPECT_FALSE(gl::GLExtensions::current().vertexArrayObject) << "no context, no extensions";
  GLContext::setCurrent(context());
}

}  // namespace
}  // namespace ioskit
