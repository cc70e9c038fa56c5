/*
 * Checks the texture atlas's quad storage, index generation, bounds checks, resizing and drawing,
 * mostly against a recording GL table that logs calls instead of running them. A parameter picks
 * whether the render hooks report shareable vertex-array objects, so both upload paths are
 * checked: one upload per change, and draws of a chosen quad range. A batch command is checked to
 * take its texture and draw from the atlas. The last tests draw on a real GL context and read back
 * pixels.
 */
#include "mirelo/render/TextureAtlas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ioskit/gl/GLExtensions.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/render/BatchCommand.h"
#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/GLProgramCache.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/RenderHooks.h"
#include "mirelo/render/Texture2D.h"
#include "tests/mirelo/render/TextureDrawing.h"
#include "tests/support/GLFixture.h"
#include "tests/support/RecordingGL.h"

namespace mirelo {
namespace {

using test::RecordingGL;

// A quad told apart by the x of its first vertex.
TexturedQuad quadMarked(float mark) {
  // Value-initialised, so every field other than the mark is zero and two quads differ only in
  // their mark.
  TexturedQuad quad{};
  quad.tl.vertices.x = mark;
  return quad;
}

// Lists the mark of each quad in use, in storage order, so a test can compare order and count in
// one check.
std::vector<float> marks(TextureAtlas& atlas) {
  std::vector<float> out;
  const TexturedQuad* quads = atlas.getQuads();
  for (int64_t i = 0; i < atlas.getTotalQuads(); ++i) out.push_back(quads[i].tl.vertices.x);
  return out;
}

class TextureAtlasTest : public ::testing::Test {
 protected:
  // Clears cached GL state so an earlier test's bindings cannot hide calls that this test expects
  // to be recorded, and silences logging from refused operations.
  void SetUp() override {
    GLStateCache::invalidate();
    setLogForwarder([](const char*) {});
    recording_.clear();
  }
  void TearDown() override {
    // A texture made under the recording table created an empty program cache; drop it.
    GLProgramCache::destroyInstance();
    // Gives logging back to its default forwarder for the next test.
    setLogForwarder(nullptr);
    GLStateCache::invalidate();
  }

  RecordingGL recording_;
};

// Quad i takes vertices 4i to 4i+3 as the triangles (4i, 4i+1, 4i+2) and (4i+3, 4i+2, 4i+1). For
// quad 1 that gives 4,5,6,7,6,5, and for the last of 29 quads it gives 112 to 115. A null texture
// is accepted for index and quad work.
TEST_F(TextureAtlasTest, IndicesMakeTwoTrianglesPerQuad) {
  TextureAtlas atlas;
  ASSERT_TRUE(atlas.initFromTexture(nullptr, 29));
  EXPECT_EQ(atlas.getTotalQuads(), 0);
  EXPECT_EQ(atlas.getCapacity(), 29);
  const uint16_t* six = atlas.getIndices() + 6;
  EXPECT_EQ(std::vector<uint16_t>(six, six + 6), (std::vector<uint16_t>{4, 5, 6, 7, 6, 5}));
  const uint16_t* last = atlas.getIndices() + 28 * 6;
  EXPECT_EQ(std::vector<uint16_t>(last, last + 6), (std::vector<uint16_t>{112, 113, 114, 115, 114, 113}));
  EXPECT_EQ(atlas.getDescription(), "<TextureAtlas | totalQuads = 0>");
}

TEST_F(TextureAtlasTest, UpdateInsertAndRemoveMoveQuadsInPlace) {
  TextureAtlas atlas;
  ASSERT_TRUE(atlas.initFromTexture(nullptr, 4));
  // Updating past the quads in use raises the count to index + 1, so the skipped slots count as
  // zeroed quads.
  atlas.updateQuad(quadMarked(5), 2);
  EXPECT_EQ(marks(atlas), (std::vector<float>{0, 0, 5}));

  atlas.removeAllQuads();
  // Inserting at the count appends, and inserting lower down shifts the later quads up by one.
  atlas.insertQuad(quadMarked(1), 0);  // A
  atlas.insertQuad(quadMarked(2), 1);  // B, at the end
  atlas.insertQuad(quadMarked(9), 0);  // X in front
  EXPECT_EQ(marks(atlas), (std::vector<float>{9, 1, 2}));
  atlas.removeQuadAtIndex(1);
  EXPECT_EQ(marks(atlas), (std::vector<float>{9, 2}));
  atlas.removeQuadAtIndex(1);  // the last one: nothing to move
  EXPECT_EQ(marks(atlas), (std::vector<float>{9}));
}

// Each call that is out of range leaves the atlas unchanged rather than clamping its index.
TEST_F(TextureAtlasTest, IndicesOutsideTheAtlasAreRefused) {
  TextureAtlas atlas;
  ASSERT_TRUE(atlas.initFromTexture(nullptr, 2));
  atlas.updateQuad(quadMarked(1), 2);  // past the capacity
  atlas.updateQuad(quadMarked(1), -1);
  EXPECT_EQ(atlas.getTotalQuads(), 0);
  atlas.insertQuad(quadMarked(1), 1);  // past the quads in use
  EXPECT_EQ(atlas.getTotalQuads(), 0);
  atlas.removeQuadAtIndex(0);  // nothing in use
  EXPECT_EQ(atlas.getTotalQuads(), 0);

  atlas.insertQuad(quadMarked(1), 0);
  atlas.insertQuad(quadMarked(2), 0);
  atlas.insertQuad(quadMarked(3), 0);  // full
  // The insert into a full atlas was dropped, not written over the last quad.
  EXPECT_EQ(marks(atlas), (std::vector<float>{2, 1}));
  // Index 2 equals the count, so there is nothing to remove.
  atlas.removeQuadAtIndex(2);
  EXPECT_EQ(marks(atlas), (std::vector<float>{2, 1}));
  // 2 + 1 would pass the capacity of 2, so the count stays at 2. A decrease within range is
  // applied.
  atlas.increaseTotalQuadsWith(1);  // would pass the capacity
  EXPECT_EQ(atlas.getTotalQuads(), 2);
  atlas.increaseTotalQuadsWith(-1);
  EXPECT_EQ(atlas.getTotalQuads(), 1);
}

TEST_F(TextureAtlasTest, ResizingKeepsTheQuadsThatFit) {
  TextureAtlas atlas;
  ASSERT_TRUE(atlas.initFromTexture(nullptr, 29));
  for (int i = 0; i < 20; ++i) atlas.updateQuad(quadMarked(static_cast<float>(i + 1)), i);
  // Shrinking below the count cuts the count down to the new capacity and keeps the first quads.
  ASSERT_TRUE(atlas.resizeCapacity(10));
  EXPECT_EQ(atlas.getTotalQuads(), 10);
  EXPECT_EQ(marks(atlas), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

  // Growing rebuilds the index array for the new quads: quad 39 starts at vertex 39 * 4 = 156.
  ASSERT_TRUE(atlas.resizeCapacity(40));
  EXPECT_EQ(atlas.getCapacity(), 40);
  EXPECT_EQ(atlas.getQuads()[39].tl.vertices.x, 0.0f);  // the new part starts zeroed
  const uint16_t* last = atlas.getIndices() + 39 * 6;
  EXPECT_EQ(last[0], 156);
  // A negative capacity makes the resize fail.
  EXPECT_FALSE(atlas.resizeCapacity(-1));
}

// The name becomes the test-name suffix, and vao decides what the supportsShareableVAO hook
// answers.
struct DrawPath {
  const char* name;
  bool vao;
};

class TextureAtlasDrawTest : public TextureAtlasTest, public ::testing::WithParamInterface<DrawPath> {};

TEST_P(TextureAtlasDrawTest, UploadsOnlyWhenDirtyAndDrawsTheRange) {
  RenderHooks hooks;
  // Static, because the hooks and GL table take lambdas without captures, which can reach only
  // static storage.
  static int64_t batches, vertices;
  batches = vertices = 0;
  hooks.supportsShareableVAO = GetParam().vao ? +[] { return true; } : +[] { return false; };
  hooks.addDrawnBatchesAndVertices = [](int64_t b, int64_t v) { batches += b, vertices += v; };
  ScopedRenderHooks scope(hooks);
  // The quads uploaded: the x of the sixth one's first vertex.
  static float uploadedX;
  uploadedX = 0;
  recording_.table().bufferSubData = [](GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    RecordingGL::current()->record(RecordingGL::call("glBufferSubData", target, offset, size, data));
    // Each quad is 96 bytes, so for an upload of at least six quads the sixth one starts at 5 * 96
    // and its first float is its mark.
    if (size >= 6 * 96) std::memcpy(&uploadedX, static_cast<const char*>(data) + 5 * 96, sizeof uploadedX);
  };
  recording_.table().drawElements = [](GLenum mode, GLsizei count, GLenum type, const void* offset) {
    RecordingGL::current()->record(
        RecordingGL::call("glDrawElements", mode, count, type, reinterpret_cast<uintptr_t>(offset)));
  };

  TextureAtlas atlas;
  ASSERT_TRUE(atlas.initFromTexture(nullptr, 10));
  for (int i = 0; i < 6; ++i) atlas.updateQuad(quadMarked(static_cast<float>(i + 1)), i);
  recording_.clear();
  // Draws 3 quads from quad 2, twice. Only the first draw should upload, because the upload clears
  // the atlas's changed state.
  atlas.drawNumberOfQuads(3, 2);
  atlas.drawNumberOfQuads(3, 2);

  // One upload of the quads in use, into the storage the buffer has: never new storage for it, which would
  // make the driver allocate the whole store again at every change.
  EXPECT_EQ(recording_.count("glBufferSubData"), 1u);
  // The upload covers all 6 quads in use, offset 0 and 6 * 96 bytes, not just the drawn range, and
  // the sixth quad carries mark 6.
  EXPECT_EQ(recording_.count(RecordingGL::call("glBufferSubData", GL_ARRAY_BUFFER, 0, 6 * 96, &uploadedX)),
            1u);
  EXPECT_EQ(recording_.count("glBufferData("), 0u);
  EXPECT_EQ(uploadedX, 6.0f);
  // 3 quads times 6 indices is 18 indices, starting at byte offset 2 * 6 * 2 = 24 of the 16-bit
  // index buffer.
  EXPECT_EQ(recording_.count(RecordingGL::call("glDrawElements", GL_TRIANGLES, 18, GL_UNSIGNED_SHORT, 24)),
            2u);
  // Each draw reports one batch and its 18 indices, so two draws give 2 and 36.
  EXPECT_EQ(batches, 2);
  EXPECT_EQ(vertices, 36);

  recording_.clear();
  // A draw of zero quads issues no call, and 5 quads from quad 6 would end past the capacity of
  // 10, so it is refused.
  atlas.drawNumberOfQuads(0, 0);
  atlas.drawNumberOfQuads(5, 6);  // past the capacity
  EXPECT_EQ(recording_.count("glDrawElements"), 0u);
}

INSTANTIATE_TEST_SUITE_P(TextureAtlas, TextureAtlasDrawTest,
                         ::testing::Values(DrawPath{"BufferSubData", false},
                                           DrawPath{"VertexArrayObject", true}),
                         [](const ::testing::TestParamInfo<DrawPath>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(TextureAtlasTest, BatchCommandsDrawAtlasesWithTheirTexture) {
  Texture2D* texture = new Texture2D;
  const unsigned char pixel[4] = {};
  ASSERT_TRUE(texture->initFromData(pixel, 4, PixelFormat::RGBA8888, 1, 1, Size()));
  TextureAtlas atlas;
  ASSERT_TRUE(atlas.initFromTexture(texture, 2));
  // The atlas holds its own reference, so the texture and its name stay valid after this release.
  texture->release();
  atlas.updateQuad(quadMarked(1), 0);
  BatchCommand command;
  // The command gets its texture name from the atlas it is given.
  command.init(0, nullptr, BlendFunc{}, &atlas, Mat4(), 0);
  EXPECT_EQ(command.getTextureID(), texture->getName());
  recording_.clear();
  command.execute();
  EXPECT_EQ(recording_.count("glDrawElements"), 1u);
}

// ---------- on the GL ----------

class TextureAtlasGLTest : public test::GLFixture, public ::testing::WithParamInterface<DrawPath> {};

TexturedVertex vertex(float x, float y, ColorRGBA color, float u, float v) {
  TexturedVertex out;
  out.vertices = Vec3(x, y, 0);
  out.colors = color;
  out.texCoords = {u, v};
  return out;
}

// A quad over the clip-space rectangle [x0, x1] x [-1, 1].
TexturedQuad columnQuad(float x0, float x1, ColorRGBA color) {
  TexturedQuad quad;
  quad.tl = vertex(x0, 1, color, 0, 1);
  quad.bl = vertex(x0, -1, color, 0, 0);
  quad.tr = vertex(x1, 1, color, 1, 1);
  quad.br = vertex(x1, -1, color, 1, 0);
  return quad;
}

TEST_P(TextureAtlasGLTest, DrawsItsQuadsWithItsTexture) {
  // Only the vertex-array path needs the extension. The other path runs on any context.
  if (GetParam().vao && !ioskit::gl::GLExtensions::current().vertexArrayObject)
    GTEST_SKIP() << "no vertex-array objects";
  RenderHooks hooks;
  hooks.supportsShareableVAO = GetParam().vao ? +[] { return true; } : +[] { return false; };
  ScopedRenderHooks scope(hooks);
  // A 4x1 target: the quad over clip x in [-1, 0] covers pixels 0 and 1, and the quad over [0, 1]
  // covers pixels 2 and 3.
  resizeTarget(4, 1);

  const unsigned char white[4] = {255, 255, 255, 255};
  Texture2D* texture = new Texture2D;
  ASSERT_TRUE(texture->initFromData(white, 4, PixelFormat::RGBA8888, 1, 1, Size()));
  TextureAtlas* atlas = new TextureAtlas;
  ASSERT_TRUE(atlas->initFromTexture(texture, 2));
  texture->release();  // the atlas keeps it
  atlas->insertQuad(columnQuad(-1, 0, ColorRGBA(255, 0, 0, 255)), 0);
  atlas->insertQuad(columnQuad(0, 1, ColorRGBA(0, 0, 255, 255)), 1);

  GLuint program = test::compileTexturedProgram();
  GLStateCache::useProgram(program);
  // GL_ONE, GL_ZERO writes source colours over the target unblended, so the pixels can be compared
  // to exact colours.
  GLStateCache::setBlendFunc(GL_ONE, GL_ZERO);
  atlas->drawQuads();
  EXPECT_TRUE(pixelNear(0, 0, {255, 0, 0, 255}));
  EXPECT_TRUE(pixelNear(3, 0, {0, 0, 255, 255}));

  // A change after the first draw reaches the GPU on the next one.
  glClear(GL_COLOR_BUFFER_BIT);
  atlas->updateQuad(columnQuad(-1, 0, ColorRGBA(0, 255, 0, 255)), 0);
  // Draws only quad 0, so pixel 3 keeps its cleared colour and shows that the range limit reached
  // the GL.
  atlas->drawNumberOfQuads(1, 0);
  EXPECT_TRUE(pixelNear(1, 0, {0, 255, 0, 255}));
  EXPECT_TRUE(pixelNear(3, 0, {0, 0, 0, 0}));

  // The program is unbound before it is deleted. Releasing the atlas also drops its reference to
  // the texture.
  GLStateCache::useProgram(0);
  glDeleteProgram(program);
  atlas->release();
}

INSTANTIATE_TEST_SUITE_P(TextureAtlas, TextureAtlasGLTest,
                         ::testing::Values(DrawPath{"BufferSubData", false},
                                           DrawPath{"VertexArrayObject", true}),
                         [](const ::testing::TestParamInfo<DrawPath>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace mirelo
