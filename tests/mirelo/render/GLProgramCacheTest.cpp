/*
 * Tests the program cache on a live GL ES 2.0 context from GLFixture. Log lines are routed into a
 * static list so a test can check what was reported. The tests check that every built-in program
 * links with the engine's fixed attribute locations, and that programs are built lazily, once
 * each. A program that failed is neither compiled nor logged again. Lit programs are built for
 * light counts fed in through RenderHooks, and two programs are checked by drawing a full-target
 * quad and reading back pixels.
 */
#include "mirelo/render/GLProgramCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirelo/foundation/Log.h"
#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/RenderHooks.h"
#include "tests/support/GLFixture.h"

namespace mirelo {
namespace {

// A function-local static, so the captureless lambda given to setLogForwarder can reach it.
std::vector<std::string>& logged() {
  static std::vector<std::string> lines;
  return lines;
}

class GLProgramCacheTest : public test::GLFixture {
 protected:
  // The list is cleared before the forwarder is installed, so each test sees only the lines logged
  // during that test.
  void SetUp() override {
    GLFixture::SetUp();
    logged().clear();
    setLogForwarder([](const char* line) { logged().emplace_back(line); });
  }
  // The forwarder is removed before the fixture tears down, so nothing logged during fixture
  // teardown lands in the list.
  void TearDown() override {
    setLogForwarder(nullptr);
    GLFixture::TearDown();
  }

  // A quad over the whole target in clip coordinates, as a triangle strip.
  static constexpr float kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
};

TEST_F(GLProgramCacheTest, AllBuiltinProgramsCompileAndLinkOnES2) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  // rfind with start position 0 matches only at the start, so this is a prefix test on the version
  // string.
  EXPECT_EQ(std::string(version).rfind("OpenGL ES 2.0", 0), 0u) << version;

  GLProgramCache* cache = GLProgramCache::getInstance();
  ASSERT_NE(cache, nullptr);
  // One past the last type gives no name, which bounds the loop below.
  EXPECT_EQ(GLProgramCache::builtinName(GLProgramCache::kBuiltinTypeCount), nullptr);
  for (int type = 0; type < GLProgramCache::kBuiltinTypeCount; ++type) {
    const char* name = GLProgramCache::builtinName(type);
    ASSERT_NE(name, nullptr) << type;
    GLProgram* program = cache->getProgram(name);
    ASSERT_NE(program, nullptr) << name;
    GLint linked = GL_FALSE;
    glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE) << name;
    // The engine's attribute names sit at their fixed locations in every program that has them.
    const std::pair<const char*, GLuint> fixed[] = {
        {"a_position", 0}, {"a_color", 1}, {"a_texCoord", 2}, {"a_normal", 6}, {"a_texcoord", 2}};
    // Only attributes the program actually declares are checked; a program without a_normal, for
    // example, is skipped for that entry.
    for (const auto& [attribute, location] : fixed) {
      if (VertexAttrib* a = program->getAttribute(attribute))
        EXPECT_EQ(a->index, location) << name << " " << attribute;
    }
  }
  EXPECT_EQ(cache->getProgram("ShaderThatIsNotThere"), nullptr);
  // The lower-case spelling is checked in the length program, the one the draw node feeds at
  // location 2.
  EXPECT_EQ(cache->getProgram(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR)
                ->getAttribute("a_texcoord")
                ->index,
            2u);
}

// Start-up pays only for the programs that are drawn with: a program is compiled when it is first asked
// for, once, and one that does not build is not compiled again at every request.
TEST_F(GLProgramCacheTest, ABuiltinProgramIsBuiltWhenFirstAskedForAndOnlyOnce) {
  // Starts from an empty cache so the first request below really triggers a build.
  GLProgramCache::destroyInstance();
  // These are statics because the replacement GL entries below are captureless lambdas and can
  // reach only static or global state.
  static int compiles;
  static bool refuseCompiles;
  static decltype(GLFunctions::compileShader) realCompile;
  static decltype(GLFunctions::getShaderiv) realGetShaderiv;
  compiles = 0;
  refuseCompiles = false;
  // Copies the current GL table and wraps two entries; ScopedGLFunctions installs the copy for the
  // rest of the test.
  GLFunctions counting = gl();
  realCompile = counting.compileShader;
  realGetShaderiv = counting.getShaderiv;
  counting.compileShader = [](GLuint shader) {
    ++compiles;
    realCompile(shader);
  };
  counting.getShaderiv = [](GLuint shader, GLenum name, GLint* value) {
    realGetShaderiv(shader, name, value);
    // The real query runs first, then the compile status is overwritten with GL_FALSE, so while
    // refuseCompiles is set every shader looks failed.
    if (refuseCompiles && name == GL_COMPILE_STATUS) *value = GL_FALSE;
  };
  ScopedGLFunctions scope(counting);

  GLProgramCache* cache = GLProgramCache::getInstance();
  EXPECT_EQ(compiles, 0) << "nothing is built before it is asked for";
  GLProgram* sprite = cache->getProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
  ASSERT_NE(sprite, nullptr);
  // Two compiles: one vertex shader and one fragment shader for the sprite program.
  EXPECT_EQ(compiles, 2);
  EXPECT_EQ(cache->getProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP), sprite);
  EXPECT_EQ(cache->getProgram("ShaderThatIsNotThere"), nullptr);
  // Neither the second request for the same program nor the unknown name compiled anything.
  EXPECT_EQ(compiles, 2);

  refuseCompiles = true;
  EXPECT_EQ(cache->getProgram(GLProgram::SHADER_NAME_LABEL_OUTLINE), nullptr);
  const int afterFailure = compiles;
  const size_t linesAfterFailure = logged().size();
  // The first failure logs at least one line; the check after the second request shows it adds no
  // more.
  EXPECT_GE(linesAfterFailure, 1u);
  EXPECT_EQ(cache->getProgram(GLProgram::SHADER_NAME_LABEL_OUTLINE), nullptr);
  EXPECT_EQ(compiles, afterFailure) << "a program that failed is not compiled again";
  EXPECT_EQ(logged().size(), linesAfterFailure) << ::testing::PrintToString(logged());
  // Dropped again so the remembered failure and the wrapped compile entries do not carry into
  // later tests.
  GLProgramCache::destroyInstance();
}

TEST_F(GLProgramCacheTest, LitProgramsBuildForEveryLightCount) {
  GLProgramCache* cache = GLProgramCache::getInstance();
  struct Lights {
    int directional, point, spot;
  };
  for (Lights lights : {Lights{0, 0, 0}, Lights{2, 3, 1}}) {
    // Static so the captureless hook lambdas can read the light counts of the current round.
    static Lights current;
    current = lights;
    RenderHooks hooks;
    hooks.maxDirLightsInShader = [] { return current.directional; };
    hooks.maxPointLightsInShader = [] { return current.point; };
    hooks.maxSpotLightsInShader = [] { return current.spot; };
    ScopedRenderHooks scope(hooks);
    for (int type : {GLProgramCache::k3DPositionNormal, GLProgramCache::k3DPositionNormalTexture,
                     GLProgramCache::k3DSkinPositionNormalTexture}) {
      // Each round uses a fresh program, released at the end, so no state from an earlier light
      // count can satisfy the check.
      auto* program = new GLProgram();
      EXPECT_TRUE(cache->loadBuiltinProgram(program, type))
          << GLProgramCache::builtinName(type) << " with " << lights.directional << "/" << lights.point << "/"
          << lights.spot << " lights: " << ::testing::PrintToString(logged());
      // With 3 point lights the light-colour uniform is an array of 3, which shows that the count
      // from the hook reached the shader source.
      if (lights.point > 0 && type == GLProgramCache::k3DPositionNormal) {
        ASSERT_NE(program->getUniform("u_PointLightSourceColor"), nullptr);
        EXPECT_EQ(program->getUniform("u_PointLightSourceColor")->size, 3);
      }
      program->release();
    }
  }
  auto* program = new GLProgram();
  // Both the count itself and -1 are out of range and refused.
  EXPECT_FALSE(cache->loadBuiltinProgram(program, GLProgramCache::kBuiltinTypeCount));
  EXPECT_FALSE(cache->loadBuiltinProgram(program, -1));
  program->release();
}

TEST_F(GLProgramCacheTest, UnlitNormalProgramDrawsItsUniformColour) {
  RenderHooks hooks;
  // No lights at all, so the normal program takes its colour from u_color alone.
  hooks.maxDirLightsInShader = [] { return 0; };
  hooks.maxPointLightsInShader = [] { return 0; };
  hooks.maxSpotLightsInShader = [] { return 0; };
  ScopedRenderHooks scope(hooks);
  auto* program = new GLProgram();
  ASSERT_TRUE(GLProgramCache::getInstance()->loadBuiltinProgram(program, GLProgramCache::k3DPositionNormal));
  program->use();
  program->applyBuiltinUniformsFor(Mat4());
  ASSERT_NE(program->getUniform("u_color"), nullptr);
  program->setUniform4f(program->getUniform("u_color")->location, 0.2f, 0.4f, 0.6f, 1.0f);

  GLStateCache::enableAttributes(GLStateCache::kVertexAttribFlagPosition);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // The colour is (0.2, 0.4, 0.6, 1) × 255 = (51, 102, 153, 255), expected over the whole target.
  EXPECT_TRUE(regionNear(0, 0, width(), height(), {51, 102, 153, 255}));
  program->release();
}

// The draw node feeds texture coordinates to location 2 and its program spells the attribute "a_texcoord":
// the colour is premultiplied and cut to the unit circle of the coordinates.
TEST_F(GLProgramCacheTest, LengthProgramTakesTexcoordsFromLocationTwo) {
  GLProgram* program =
      GLProgramCache::getInstance()->getProgram(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR);
  ASSERT_NE(program, nullptr);
  program->use();
  program->applyBuiltinUniformsFor(Mat4());

  // Texcoords run from -1.5 to 1.5, so the corners lie outside the unit circle and the centre lies
  // inside.
  static const float texcoords[] = {-1.5f, -1.5f, 1.5f, -1.5f, -1.5f, 1.5f, 1.5f, 1.5f};
  static const float colors[] = {1, 0.5f, 0, 0.5f, 1, 0.5f, 0, 0.5f, 1, 0.5f, 0, 0.5f, 1, 0.5f, 0, 0.5f};
  GLStateCache::enableAttributes(GLStateCache::kVertexAttribFlagPosColorTex);
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, colors);
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, texcoords);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

  // The vertex colour (1, 0.5, 0, 0.5) premultiplied by its alpha gives (0.5, 0.25, 0, 0.5), which
  // is about (128, 64, 0, 128) in bytes.
  const test::RGBA inside{128, 64, 0, 128};
  const test::RGBA outside{0, 0, 0, 0};
  EXPECT_TRUE(pixelNear(32, 32, inside));
  // On a 64-pixel target, row 20 sits near texcoord -1.5 + 3 × 20.5/64 ≈ -0.54, inside the circle;
  // row 2 sits near -1.38, outside it.
  EXPECT_TRUE(pixelNear(32, 20, inside));
  EXPECT_TRUE(pixelNear(32, 2, outside));
  EXPECT_TRUE(pixelNear(0, 0, outside));
  EXPECT_TRUE(pixelNear(63, 63, outside));
}

}  // namespace
}  // namespace mirelo
