/*
 * Tests GLProgram on a live context. Compile and link failures are logged with the driver's own
 * log and give no program. User uniforms and attributes are registered at their locations, and MR_
 * names are kept out as the engine's own. The built-in flags follow the MR_ uniforms the shaders
 * use. Samplers are pointed at their units, and releasing the current program clears the state
 * cache. Matrix uploads are skipped when unchanged, and the time and normal-matrix values are
 * checked. A final test drives the per-location uniform cache through RecordingGL without any
 * context.
 */
#include "mirelo/render/GLProgram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/RenderHooks.h"
#include "tests/support/GLFixture.h"
#include "tests/support/RecordingGL.h"

namespace mirelo {
namespace {

std::vector<std::string>& logged() {
  static std::vector<std::string> lines;
  return lines;
}

// A substring match against every captured line, so the checks need not know the exact message
// format.
bool loggedContains(const std::string& text) {
  for (const std::string& line : logged()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

constexpr const char* kColorFragment = "void main() { gl_FragColor = vec4(1.0); }\n";

class GLProgramTest : public test::GLFixture {
 protected:
  void SetUp() override {
    GLFixture::SetUp();
    logged().clear();
    setLogForwarder([](const char* line) { logged().emplace_back(line); });
  }
  void TearDown() override {
    pool_.clear();
    setLogForwarder(nullptr);
    GLFixture::TearDown();
  }

  static std::vector<float> uniformFloats(GLProgram* program, const char* name, size_t count) {
    // Filled with -99 first, so any entry GL did not write stands out in a failure.
    std::vector<float> values(count, -99.0f);
    glGetUniformfv(program->getProgram(), glGetUniformLocation(program->getProgram(), name), values.data());
    return values;
  }

  AutoreleasePool pool_{"GLProgramTest"};
};

TEST_F(GLProgramTest, CompileFailureIsLoggedAndGivesNoProgram) {
  EXPECT_EQ(GLProgram::createFromSources("void main() { gl_Position = undeclared_thing; }\n", kColorFragment),
            nullptr);
  EXPECT_TRUE(loggedContains("failed to compile the vertex shader")) << ::testing::PrintToString(logged());
  // Checks that the compiler's message, which names the undeclared identifier, is passed on.
  EXPECT_TRUE(loggedContains("undeclared_thing")) << "the compiler's own log is passed on";

  logged().clear();
  EXPECT_EQ(
      GLProgram::createFromSources("void main() { gl_Position = vec4(0.0); }\n", "void main() { nope; }\n"),
      nullptr);
  EXPECT_TRUE(loggedContains("failed to compile the fragment shader")) << ::testing::PrintToString(logged());
}

TEST_F(GLProgramTest, LinkFailureIsLoggedAndGivesNoProgram) {
  // Each stage compiles alone; the varying's type differs between them, which only the linker sees.
  const char* vertex = "varying vec2 v_link; void main() { v_link = vec2(0.0); gl_Position = vec4(0.0); }\n";
  const char* fragment = "varying vec3 v_link; void main() { gl_FragColor = vec4(v_link, 1.0); }\n";
  EXPECT_EQ(GLProgram::createFromSources(vertex, fragment), nullptr);
  EXPECT_TRUE(loggedContains("failed to link program")) << ::testing::PrintToString(logged());
  // Any length beyond the bare header line means text from the link log was appended to it.
  EXPECT_GT(logged().back().size(), std::string("GLProgram: failed to link program 1:\n").size())
      << "the link log is passed on";
}

TEST_F(GLProgramTest, RegistersUserUniformsAndAttributesAtTheirLocations) {
  const char* vertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
attribute float a_extra;
uniform float u_scale;
varying vec4 v_color;
void main() { gl_Position = MR_MVPMatrix * a_position * u_scale + vec4(a_texCoord, a_extra, 0.0); v_color = a_color; }
)";
  const char* fragment = R"(
uniform vec4 u_colors[4];
uniform float MR_alpha_value;
varying vec4 v_color;
void main() { gl_FragColor = v_color * u_colors[0] * u_colors[3] * MR_alpha_value; }
)";
  GLProgram* program = GLProgram::createFromSources(vertex, fragment);
  ASSERT_NE(program, nullptr) << ::testing::PrintToString(logged());

  ASSERT_NE(program->getUniform("u_colors"), nullptr) << "arrays are registered under their plain name";
  // The array registers once, with size 4 and its element type.
  EXPECT_EQ(program->getUniform("u_colors")->size, 4);
  EXPECT_EQ(program->getUniform("u_colors")->type, static_cast<GLenum>(GL_FLOAT_VEC4));
  EXPECT_EQ(program->getUniform("u_colors")->location,
            glGetUniformLocation(program->getProgram(), "u_colors"));
  EXPECT_EQ(program->getUniform("u_colors[0]"), nullptr);
  ASSERT_NE(program->getUniform("u_scale"), nullptr);
  EXPECT_EQ(program->getUniform("u_scale")->type, static_cast<GLenum>(GL_FLOAT));
  EXPECT_EQ(program->getUniform("MR_alpha_value"), nullptr)
      << "MR_ names are the engine's, never user uniforms";
  EXPECT_EQ(program->getUniform("MR_MVPMatrix"), nullptr);
  // Only u_colors and u_scale count; the MR_ uniforms are left out.
  EXPECT_EQ(program->getUniforms().size(), 2u);

  struct Expected {
    const char* name;
    GLuint location;
  };
  for (Expected e : {Expected{"a_position", 0}, Expected{"a_color", 1}, Expected{"a_texCoord", 2}}) {
    ASSERT_NE(program->getAttribute(e.name), nullptr) << e.name;
    EXPECT_EQ(program->getAttribute(e.name)->index, e.location) << e.name;
  }
  ASSERT_NE(program->getAttribute("a_extra"), nullptr);
  // a_extra has no fixed location, so it is expected wherever the linker placed it.
  EXPECT_EQ(program->getAttribute("a_extra")->index,
            static_cast<GLuint>(glGetAttribLocation(program->getProgram(), "a_extra")));
  EXPECT_EQ(program->getAttributes().size(), 4u);
}

// The draw node feeds texture coordinates to location 2 under the name "a_texcoord"; the linker must not
// be left to place it, or another attribute can take location 2.
TEST_F(GLProgramTest, DrawNodeTexcoordIsBoundToLocationTwo) {
  const char* vertex = R"(
attribute vec2 a_texcoord;
attribute vec4 a_first;
attribute vec4 a_second;
void main() { gl_Position = a_first + a_second + vec4(a_texcoord, 0.0, 0.0); }
)";
  GLProgram* program = GLProgram::createFromSources(vertex, kColorFragment);
  ASSERT_NE(program, nullptr);
  ASSERT_NE(program->getAttribute("a_texcoord"), nullptr);
  // a_texcoord is declared first, yet it is bound to location 2 and not left to the linker.
  EXPECT_EQ(program->getAttribute("a_texcoord")->index, GLProgram::VERTEX_ATTRIB_TEX_COORD);
}

TEST_F(GLProgramTest, BuiltinFlagsFollowTheUniformsTheShadersUse) {
  struct Case {
    const char* expression;  // the vertex position
    uint32_t flags;
  };
  // MR_SinTime and MR_CosTime both count as time, MR_PMatrix and MR_MVMatrix set separate flags,
  // and a shader with no MR_ uniforms gets 0.
  const Case cases[] = {
      {"MR_MVPMatrix * a_position", GLProgram::FLAG_USES_MVP},
      {"MR_PMatrix * MR_MVMatrix * a_position", GLProgram::FLAG_USES_P | GLProgram::FLAG_USES_MV},
      {"vec4(MR_NormalMatrix * a_position.xyz, 1.0)", GLProgram::FLAG_USES_NORMAL},
      {"a_position * MR_SinTime.w", GLProgram::FLAG_USES_TIME},
      {"a_position * MR_CosTime + MR_Random01", GLProgram::FLAG_USES_TIME | GLProgram::FLAG_USES_RANDOM},
      {"a_position", 0},
  };
  for (const Case& c : cases) {
    std::string vertex =
        std::string("attribute vec4 a_position;\nvoid main() { gl_Position = ") + c.expression + "; }\n";
    GLProgram* program = GLProgram::createFromSources(vertex.c_str(), kColorFragment);
    ASSERT_NE(program, nullptr) << c.expression;
    EXPECT_EQ(program->getBuiltinFlags(), c.flags) << c.expression;
  }
}

TEST_F(GLProgramTest, SamplersArePointedAtTheirUnitsAtSetUp) {
  const char* fragment = R"(
varying vec2 v_texCoord;
void main() { gl_FragColor = texture2D(MR_Texture0, v_texCoord) + texture2D(MR_Texture2, v_texCoord); }
)";
  const char* vertex =
      "attribute vec2 a_texCoord; varying vec2 v_texCoord;\n"
      "void main() { v_texCoord = a_texCoord; gl_Position = vec4(a_texCoord, 0.0, 1.0); }\n";
  GLProgram* program = GLProgram::createFromSources(vertex, fragment);
  ASSERT_NE(program, nullptr);
  GLint unit0 = -1, unit2 = -1;
  glGetUniformiv(program->getProgram(), program->getBuiltinUniformLocation(GLProgram::UNIFORM_SAMPLER0),
                 &unit0);
  glGetUniformiv(program->getProgram(), program->getBuiltinUniformLocation(GLProgram::UNIFORM_SAMPLER2),
                 &unit2);
  EXPECT_EQ(unit0, 0);
  EXPECT_EQ(unit2, 2);
  // MR_Texture1 is not used by the shader, so it has no location.
  EXPECT_EQ(program->getBuiltinUniformLocation(GLProgram::UNIFORM_SAMPLER1), -1);
  // Setting sampler units needs the program to be current, and creation leaves it current in the
  // state cache.
  EXPECT_EQ(GLStateCache::currentProgram(), static_cast<int>(program->getProgram()));
}

// GL hands a deleted program's name out again: a cache still holding it as current would skip the
// glUseProgram of the newcomer.
TEST_F(GLProgramTest, ReleasingTheCurrentProgramMakesTheCacheForgetIt) {
  GLProgram* program = GLProgram::createFromSources(
      "attribute vec4 a_position; void main() { gl_Position = a_position; }\n", kColorFragment);
  ASSERT_NE(program, nullptr);
  program->use();
  ASSERT_EQ(GLStateCache::currentProgram(), static_cast<int>(program->getProgram()));
  // Clearing the pool releases the program, which must reset the cached current program to -1.
  pool_.clear();
  EXPECT_EQ(GLStateCache::currentProgram(), -1);
}

// Counts glUniformMatrix4fv calls while passing them on to GL.
int matrixUploads = 0;
// A plain function with GL's calling convention, so it can sit in the GL table; it counts through
// the global above.
void GL_APIENTRY countingUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                          const GLfloat* v) {
  ++matrixUploads;
  glUniformMatrix4fv(location, count, transpose, v);
}

TEST_F(GLProgramTest, UnchangedMatricesAreNotSentAgain) {
  RenderHooks hooks;
  hooks.projectionMatrix = [] {
    Mat4 p;
    // The hook supplies the projection that the MVP uniform combines with the model-view.
    Mat4::createOrthographicOffCenter(0, 64, 0, 64, -1, 1, &p);
    return p;
  };
  ScopedRenderHooks scopedHooks(hooks);
  GLFunctions counting;
  counting.uniformMatrix4fv = countingUniformMatrix4fv;
  ScopedGLFunctions scopedGL(counting);
  matrixUploads = 0;

  GLProgram* program = GLProgram::createFromSources(
      "attribute vec4 a_position; void main() { gl_Position = MR_MVPMatrix * a_position; }\n",
      kColorFragment);
  ASSERT_NE(program, nullptr);
  ASSERT_EQ(program->getBuiltinFlags(), GLProgram::FLAG_USES_MVP);
  program->use();

  Mat4 modelView;
  Mat4::createTranslation(3, 4, 0, &modelView);
  program->applyBuiltinUniformsFor(modelView);
  EXPECT_EQ(matrixUploads, 1);
  program->applyBuiltinUniformsFor(modelView);
  // The same model-view gives the same MVP, so the second apply sends nothing.
  EXPECT_EQ(matrixUploads, 1);

  Mat4 expected;
  // The expected MVP is projection × model-view, compared element by element with what GL holds.
  Mat4::multiply(hooks.projectionMatrix(), modelView, &expected);
  std::vector<float> sent = uniformFloats(program, "MR_MVPMatrix", 16);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(sent[i], expected.m[i]) << i;

  Mat4::createTranslation(5, 4, 0, &modelView);
  program->applyBuiltinUniformsFor(modelView);
  // Changing only the x translation changes the MVP, so it is sent again.
  EXPECT_EQ(matrixUploads, 2);
}

TEST_F(GLProgramTest, TimeUniformsComeFromTheFrameCountAndInterval) {
  RenderHooks hooks;
  hooks.totalFrames = [] { return uint32_t{120}; };
  hooks.animationInterval = [] { return 1.0 / 60.0; };
  ScopedRenderHooks scopedHooks(hooks);
  GLProgram* program = GLProgram::createFromSources(
      "attribute vec4 a_position;\n"
      "void main() { gl_Position = a_position * MR_Time * MR_SinTime * MR_CosTime; }\n",
      kColorFragment);
  ASSERT_NE(program, nullptr);
  program->use();
  program->applyBuiltinUniformsFor(Mat4());

  const std::vector<float> time = uniformFloats(program, "MR_Time", 4);
  const std::vector<float> sinTime = uniformFloats(program, "MR_SinTime", 4);
  const std::vector<float> cosTime = uniformFloats(program, "MR_CosTime", 4);
  // t = 120 frames × 1/60 s = 2 s. The expected MR_Time is (t/10, t, 2t, 4t). MR_SinTime and
  // MR_CosTime both expect (t/8, t/4, t/2) in the first three slots and sin t or cos t in the
  // last.
  const float expectedTime[] = {0.2f, 2, 4, 8};
  const float expectedSin[] = {0.25f, 0.5f, 1, std::sin(2.0f)};
  const float expectedCos[] = {0.25f, 0.5f, 1, std::cos(2.0f)};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(time[i], expectedTime[i], 1e-6) << i;
    EXPECT_NEAR(sinTime[i], expectedSin[i], 1e-6) << i;
    EXPECT_NEAR(cosTime[i], expectedCos[i], 1e-6) << i;
  }
}

TEST_F(GLProgramTest, NormalMatrixIsTheInverseTransposeWithoutTranslation) {
  GLProgram* program = GLProgram::createFromSources(
      "attribute vec4 a_position;\n"
      "void main() { gl_Position = vec4(MR_NormalMatrix * a_position.xyz, 1.0); }\n",
      kColorFragment);
  ASSERT_NE(program, nullptr);
  program->use();

  struct Case {
    Mat4 modelView;
    float expected[9];
  };
  // In the first case the 3×3 part has 2, 4 and 8 on the diagonal and a 1 off it. The inverse has
  // 0.5, 0.25 and 0.125 on the diagonal and -1/(2 × 4) = -0.125 where the 1 was, and the transpose
  // moves that entry across; the 5, 6, 7 play no part.
  const Case cases[] = {
      // scale (2, 4, 8) with a translation and a shear of y into x: translation dropped, then inverse
      // transpose
      {Mat4(2, 0, 0, 0, 1, 4, 0, 0, 0, 0, 8, 0, 5, 6, 7, 1), {0.5f, -0.125f, 0, 0, 0.25f, 0, 0, 0, 0.125f}},
      // singular: left as it is (translation dropped), then transposed
      {Mat4(1, 2, 0, 0, 2, 4, 0, 0, 0, 0, 0, 0, 9, 9, 9, 1), {1, 2, 0, 2, 4, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    program->applyBuiltinUniformsFor(c.modelView);
    std::vector<float> sent = uniformFloats(program, "MR_NormalMatrix", 9);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(sent[i], c.expected[i], 1e-6) << i;
  }
}

// No fixture here, so no context: RecordingGL stands in for GL and records each call by name.
TEST(GLProgramUniformCacheTest, SendsAValueOnlyWhenItDiffersFromTheLastOneAtThatLocation) {
  test::RecordingGL recording;
  GLProgram program;
  const float two[2] = {1, 2};
  const float three[3] = {1, 2, 3};

  program.setUniform4f(3, 1, 2, 3, 4);
  program.setUniform4f(3, 1, 2, 3, 4);
  EXPECT_EQ(recording.count("glUniform4f("), 1u);
  program.setUniform4f(3, 1, 2, 3, 5);
  EXPECT_EQ(recording.count("glUniform4f("), 2u);
  // The cache is keyed by location, so the same bytes at location 4 are still sent.
  program.setUniform4f(4, 1, 2, 3, 5);  // same bytes, other location
  EXPECT_EQ(recording.count("glUniform4f("), 3u);

  // The same leading bytes but a longer block count as a change, and so does a shorter one.
  program.setUniform1fv(6, two, 2);
  program.setUniform1fv(6, three, 3);
  program.setUniform1fv(6, two, 2);
  program.setUniform1fv(6, two, 2);
  // The sequence 2, 3, 2, 2 gives three sends: the first, the grown block and the shrunk block;
  // only the final repeat is skipped.
  EXPECT_EQ(recording.count("glUniform1fv("), 3u);

  program.setUniform1i(-1, 7);
  program.setUniformMatrix4fv(-1, Mat4().m, 1);
  // Location -1 is never sent, and the cache reports no update for it.
  EXPECT_EQ(recording.count("glUniform1i("), 0u);
  EXPECT_EQ(recording.count("glUniformMatrix4fv("), 0u);
  EXPECT_FALSE(program.updateUniformCache(-1, two, sizeof(two)));

  // A new init starts with an empty cache: the same value is sent again.
  recording.clear();
  program.setUniform4f(3, 1, 2, 3, 5);
  EXPECT_EQ(recording.count("glUniform4f("), 0u);
  // The recorded shaders report success, so initFromSources can finish against the recording
  // table.
  recording.table().getShaderiv = [](GLuint, GLenum, GLint* params) { *params = GL_TRUE; };
  ASSERT_TRUE(program.initFromSources("void main() {}", "void main() {}"));
  program.setUniform4f(3, 1, 2, 3, 5);
  EXPECT_EQ(recording.count("glUniform4f("), 1u);
}

}  // namespace
}  // namespace mirelo
