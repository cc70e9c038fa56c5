// The renderer on real GL (headless Mesa): the picture it draws and the state it leaves.

#include <gtest/gtest.h>

#include <memory>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/render/CustomCommand.h"
#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/GLProgram.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/QuadCommand.h"
#include "mirelo/render/RenderCommand.h"
#include "mirelo/render/RenderHooks.h"
#include "mirelo/render/Renderer.h"
#include "tests/support/GLFixture.h"

namespace mirelo {
namespace {

// A quad in clip space (the projection is the identity without a director).
TexturedQuad clipQuad(float x0, float y0, float x1, float y1, ColorRGBA color) {
  // Corners run tl (x0, y1), bl (x0, y0), tr (x1, y1), br (x1, y0), all one colour at z 0; texture
  // coordinates stay as the default-constructed quad has them.
  TexturedQuad quad;
  quad.tl.vertices = Vec3(x0, y1, 0);
  quad.bl.vertices = Vec3(x0, y0, 0);
  quad.tr.vertices = Vec3(x1, y1, 0);
  quad.br.vertices = Vec3(x1, y0, 0);
  quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = color;
  return quad;
}

class RendererGLTest : public test::GLFixture {
 protected:
  void SetUp() override {
    GLFixture::SetUp();
    // The state cache is forgotten before the renderer sets up, so it assumes nothing left bound
    // by an earlier test.
    GLStateCache::invalidate();
    renderer_.initGLView();
  }
  void TearDown() override {
    pool_.clear();
    GLFixture::TearDown();
  }

  // Vertices are taken as clip coordinates, with no model-view-projection matrix, which is what
  // clipQuad makes.
  GLProgramState* colorState() {
    return GLProgramState::getForProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP);
  }

  AutoreleasePool pool_{"RendererGLTest"};
  Renderer renderer_;
};

// Red spans clip x -1 to 0.5 and is queued first with global order 1; green spans -0.5 to 1 with
// order 0. On the 64-pixel target, x 2 is near clip -0.92 (red only), x 32 is about 0 (both) and x
// 61 is near 0.92 (green only). GL_ONE, GL_ZERO replaces without blending, so the overlap shows
// the quad drawn last.
TEST_F(RendererGLTest, LaterGlobalOrderDrawsOnTopWhateverTheQueueingOrder) {
  GLProgramState* state = colorState();
  ASSERT_NE(state, nullptr);
  TexturedQuad red = clipQuad(-1, -1, 0.5f, 1, {255, 0, 0, 255});
  TexturedQuad green = clipQuad(-0.5f, -1, 1, 1, {0, 255, 0, 255});
  QuadCommand top;
  QuadCommand below;
  top.init(1, 0, state, BlendFunc{GL_ONE, GL_ZERO}, &red, 1, Mat4(), 0);
  below.init(0, 0, state, BlendFunc{GL_ONE, GL_ZERO}, &green, 1, Mat4(), 0);
  renderer_.addCommand(&top);
  renderer_.addCommand(&below);
  renderer_.render();

  EXPECT_TRUE(pixelNear(2, 32, {255, 0, 0, 255}));   // red only
  EXPECT_TRUE(pixelNear(32, 32, {255, 0, 0, 255}));  // both: the positive order is on top
  EXPECT_TRUE(pixelNear(61, 32, {0, 255, 0, 255}));  // green only
}

// Both quads cover the left half, and b's translation by 1 moves its copy to the right half. One
// material makes a single draw, so the right half turns blue only if each command's own matrix is
// applied to its vertices before they are merged.
TEST_F(RendererGLTest, QuadsOfOneMaterialAreMovedByTheirOwnModelView) {
  GLProgramState* state = colorState();
  ASSERT_NE(state, nullptr);
  TexturedQuad left = clipQuad(-1, -1, 0, 1, {0, 0, 255, 255});
  TexturedQuad moved = clipQuad(-1, -1, 0, 1, {0, 0, 255, 255});
  Mat4 shift;
  Mat4::createTranslation(1, 0, 0, &shift);
  QuadCommand a;
  QuadCommand b;
  a.init(0, 0, state, BlendFunc{GL_ONE, GL_ZERO}, &left, 1, Mat4(), 0);
  b.init(0, 0, state, BlendFunc{GL_ONE, GL_ZERO}, &moved, 1, shift, 0);
  ASSERT_EQ(a.getMaterialID(), b.getMaterialID());
  renderer_.addCommand(&a);
  renderer_.addCommand(&b);
  renderer_.render();
  EXPECT_TRUE(regionNear(0, 0, 64, 64, {0, 0, 255, 255}));
  EXPECT_EQ(renderer_.getDrawnBatches(), 1);
}

// Each of three start states of culling, depth test and depth writing gets a frame with one
// command in every group. The positive command turns culling and depth writing on, yet after the
// frame all three must read back as they were.
TEST_F(RendererGLTest, DepthAndCullStateAfterAFrameEqualsTheStateBefore) {
  struct State {
    bool cull;
    bool depthTest;
    bool depthWrite;
  };
  const State states[] = {{true, true, false}, {false, false, true}, {true, false, true}};
  for (const State& s : states) {
    SCOPED_TRACE(::testing::Message() << s.cull << s.depthTest << s.depthWrite);
    s.cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    s.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);

    // One command in each group, each changing what it can.
    CustomCommand negative, opaque, transparent, zero, positive;
    negative.initGlobalOrder(-1);
    opaque.set3D(true);
    opaque.setTransparent(false);
    transparent.set3D(true);
    positive.initGlobalOrder(1);
    positive.func = [] {
      glEnable(GL_CULL_FACE);
      glDepthMask(GL_TRUE);
    };
    for (RenderCommand* command :
         {static_cast<RenderCommand*>(&negative), static_cast<RenderCommand*>(&opaque),
          static_cast<RenderCommand*>(&transparent), static_cast<RenderCommand*>(&zero),
          static_cast<RenderCommand*>(&positive)}) {
      renderer_.addCommand(command);
    }
    renderer_.render();

    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, s.cull);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, s.depthTest);
    EXPECT_EQ(depthWrite == GL_TRUE, s.depthWrite);
  }
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

// Same program state, texture 4 and blend give a and b one id, and texture 5 gives c another. d's
// program has uniforms, which makes its id 0.
TEST_F(RendererGLTest, MaterialIdFollowsProgramTextureAndBlendAndIsZeroWithUniformValues) {
  GLProgramState* plain = colorState();
  GLProgramState* withUniforms = GLProgramState::getForProgramName(GLProgram::SHADER_NAME_POSITION_U_COLOR);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(withUniforms, nullptr);
  ASSERT_GT(withUniforms->getUniformCount(), 0u);
  TexturedQuad quad;
  const BlendFunc blend{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  QuadCommand a, b, c, d;
  a.init(0, 4, plain, blend, &quad, 1, Mat4(), 0);
  b.init(0, 4, plain, blend, &quad, 1, Mat4(), 0);
  c.init(0, 5, plain, blend, &quad, 1, Mat4(), 0);
  d.init(0, 4, withUniforms, blend, &quad, 1, Mat4(), 0);
  EXPECT_NE(a.getMaterialID(), 0u);
  EXPECT_EQ(a.getMaterialID(), b.getMaterialID());
  EXPECT_NE(a.getMaterialID(), c.getMaterialID());
  EXPECT_EQ(d.getMaterialID(), 0u);
  // Drawn again with the same material, the id is unchanged.
  const uint32_t before = a.getMaterialID();
  // Only the global order changes here, and the id stays the same.
  a.init(3, 4, plain, blend, &quad, 1, Mat4(), 0);
  EXPECT_EQ(a.getMaterialID(), before);
}

// With vertex-array objects, vertices go up through a mapped buffer; a driver that refuses the mapping
// must still get the vertices.
TEST_F(RendererGLTest, QuadsStillReachTheGPUWhenBufferMappingIsRefused) {
  // Claiming shareable vertex-array objects puts the renderer on its mapped-buffer path; the
  // scoped table refuses every mapping by returning null.
  RenderHooks hooks;
  hooks.supportsShareableVAO = [] { return true; };
  ScopedRenderHooks scopedHooks(hooks);
  GLFunctions table = gl();
  table.mapBufferOES = [](GLenum, GLenum) -> void* { return nullptr; };
  ScopedGLFunctions scopedTable(table);
  // In the allowed pass a default-constructed table is scoped over the refusing one. Each pass
  // draws its own green, so a quad left from the first pass cannot satisfy the second.
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "mapping refused" : "mapping allowed");
    std::unique_ptr<ScopedGLFunctions> real;
    if (!refuse) real = std::make_unique<ScopedGLFunctions>(GLFunctions());
    Renderer renderer;
    renderer.initGLView();
    GLProgramState* state = colorState();
    ASSERT_NE(state, nullptr);
    TexturedQuad quad = clipQuad(-1, -1, 1, 1, {0, static_cast<uint8_t>(refuse ? 200 : 100), 0, 255});
    QuadCommand command;
    command.init(0, 0, state, BlendFunc{GL_ONE, GL_ZERO}, &quad, 1, Mat4(), 0);
    renderer.addCommand(&command);
    renderer.render();
    EXPECT_TRUE(pixelNear(10, 10, {0, static_cast<uint8_t>(refuse ? 200 : 100), 0, 255}));
  }
  // Unbinds any vertex array through the cache so later tests do not start with one bound.
  GLStateCache::bindVertexArray(0);
}

// With the 3D flag and no camera, the command is marked 3D, keeps depth 0 and keeps its global
// order; a later init without the flag clears the mark.
TEST(RenderCommandTest, The3DFlagWithoutACameraMarks3DAndKeepsTheDepth) {
  CustomCommand command;
  command.init(2, Mat4(), RenderCommand::kFlagRenderAs3D);
  EXPECT_TRUE(command.is3D());
  EXPECT_EQ(command.getDepth(), 0.0f);
  EXPECT_EQ(command.getGlobalOrder(), 2.0f);
  command.init(0, Mat4(), 0);
  EXPECT_FALSE(command.is3D());
}

}  // namespace
}  // namespace mirelo
