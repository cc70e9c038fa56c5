/*
 * Tests GLProgramState, the per-program record of user uniform values, uniform callbacks and
 * vertex-attribute pointers. States are looked up by program or by program name, and a name and
 * its program give the same shared state. The tests check the uniform table, whether set values
 * reach GL through applyUniforms, how callbacks replace values and each other, and that apply()
 * leaves a draw ready. Objects autoreleased during a test are freed by the fixture's pool at
 * teardown.
 */
#include "mirelo/render/GLProgramState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/render/GLProgramCache.h"
#include "mirelo/render/GLStateCache.h"
#include "tests/support/GLFixture.h"

namespace mirelo {
namespace {

class GLProgramStateTest : public test::GLFixture {
 protected:
  // The pool is cleared before GLFixture::TearDown, so any GL deletes made by the released objects
  // run first.
  void TearDown() override {
    pool_.clear();
    GLFixture::TearDown();
  }

  // A program of our own with a few user uniforms; its state lives in the shared cache from then on.
  GLProgramState* customState() {
    // The shaders declare three user uniforms (u_scale, u_mask and u_tint) and no engine MR_
    // names.
    const char* vertex =
        "attribute vec4 a_position; uniform float u_scale;\n"
        "void main() { gl_Position = a_position * u_scale; }\n";
    const char* fragment =
        "uniform sampler2D u_mask; uniform vec4 u_tint;\n"
        "void main() { gl_FragColor = texture2D(u_mask, vec2(0.5)) * u_tint; }\n";
    GLProgram* program = GLProgram::createFromSources(vertex, fragment);
    // Returns null when the sources fail to build, which the callers assert against.
    return program ? GLProgramState::getForProgram(program) : nullptr;
  }

  AutoreleasePool pool_{"GLProgramStateTest"};
};

TEST_F(GLProgramStateTest, OneSharedStatePerProgram) {
  GLProgramState* sprite =
      GLProgramState::getForProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(GLProgramState::getForProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP), sprite);
  // Lookup by program pointer and lookup by name give the same object.
  EXPECT_EQ(GLProgramState::getForProgram(sprite->getGLProgram()), sprite);
  EXPECT_EQ(sprite->getGLProgram(),
            GLProgramCache::getInstance()->getProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
  EXPECT_NE(GLProgramState::getForProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR), sprite);
  // The sprite program uses only engine uniforms, so its user table is empty.
  EXPECT_EQ(sprite->getUniformCount(), 0u) << "a program without user uniforms has an empty table";

  EXPECT_EQ(GLProgramState::getForProgramName("NoSuchShader"), nullptr);
  EXPECT_EQ(GLProgramState::getForProgram(nullptr), nullptr);
}

TEST_F(GLProgramStateTest, UniformColourStateHasItsTwoUniformsAndNoEnabledAttributes) {
  GLProgramState* state = GLProgramState::getForProgramName(GLProgram::SHADER_NAME_POSITION_U_COLOR);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->getUniformCount(), 2u);
  EXPECT_NE(state->getUniformValue("u_color"), nullptr);
  EXPECT_NE(state->getUniformValue("u_pointSize"), nullptr);
  EXPECT_EQ(state->getUniformValue("u_missing"), nullptr);
  // No attribute pointers have been set, so no location bits are set.
  EXPECT_EQ(state->getVertexAttribsFlags(), 0u);

  // With nothing enabled, applying attributes leaves the enabled set alone.
  GLStateCache::enableAttributes(5);
  state->applyAttributes(true);
  EXPECT_EQ(GLStateCache::enabledAttributes(), 5u);
}

TEST_F(GLProgramStateTest, UniformValuesReachTheProgram) {
  GLProgramState* state = customState();
  ASSERT_NE(state, nullptr);
  GLuint program = state->getGLProgram()->getProgram();
  GLuint texture = 0;
  glGenTextures(1, &texture);

  state->setUniformVec4("u_tint", Vec4(0.25f, 0.5f, 0.75f, 1.0f));
  // An unknown name is ignored rather than added to the table.
  state->setUniformVec4("u_unknown", Vec4(9, 9, 9, 9));  // no such uniform: nothing happens
  state->getUniformValue("u_scale")->setFloat(3.0f);
  // Records the texture and unit 3 for the sampler; the bind itself happens at applyUniforms.
  state->getUniformValue("u_mask")->setTexture(texture, 3);
  // glUniform calls act on the current program, so it is made current before the values are
  // applied.
  state->getGLProgram()->use();
  state->applyUniforms();

  float tint[4] = {};
  glGetUniformfv(program, glGetUniformLocation(program, "u_tint"), tint);
  EXPECT_EQ(std::vector<float>(tint, tint + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  float scale = 0;
  glGetUniformfv(program, glGetUniformLocation(program, "u_scale"), &scale);
  EXPECT_EQ(scale, 3.0f);
  GLint unit = -1;
  glGetUniformiv(program, glGetUniformLocation(program, "u_mask"), &unit);
  EXPECT_EQ(unit, 3);
  // The sampler's texture is bound on its unit through the state cache, and GL agrees.
  EXPECT_EQ(GLStateCache::boundTexture(3), static_cast<int>(texture));
  GLint active = 0, bound = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(active, GL_TEXTURE3);
  EXPECT_EQ(bound, static_cast<GLint>(texture));
  // Deleted through the state cache, so the cache's unit-3 entry is forgotten too.
  GLStateCache::deleteTexture(texture);
}

TEST_F(GLProgramStateTest, UniformCallbacksReplaceTheValueAndEachOther) {
  GLProgramState* state = customState();
  ASSERT_NE(state, nullptr);
  std::vector<std::string> calls;
  state->setUniformCallback("u_scale",
                            [&calls](GLProgram*, Uniform* u) { calls.push_back("first " + u->name); });
  state->setUniformCallback("u_scale", [&calls, state](GLProgram* p, Uniform* u) {
    EXPECT_EQ(p, state->getGLProgram());
    calls.push_back("second " + u->name);
  });
  state->setUniformCallback("u_unknown", [&calls](GLProgram*, Uniform*) { calls.push_back("unknown"); });
  state->applyUniforms();
  state->applyUniforms();
  // Each applyUniforms ran only the second callback once; the first was replaced, and the unknown
  // name's callback was never stored.
  EXPECT_EQ(calls, (std::vector<std::string>{"second u_scale", "second u_scale"}));

  // A plain value turns the callback off again.
  state->getGLProgram()->use();
  state->getUniformValue("u_scale")->setFloat(2.0f);
  state->applyUniforms();
  // No callback ran on the third apply, because setting a float replaced it.
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_FALSE(state->getUniformValue("u_scale")->usesCallback());
}

// The whole road a draw command takes: program, built-in uniforms, enabled attributes, user uniforms.
TEST_F(GLProgramStateTest, ApplyPreparesEverythingADrawNeeds) {
  GLProgramState* state = GLProgramState::getForProgramName(GLProgram::SHADER_3D_PARTICLE_COLOR);
  ASSERT_NE(state, nullptr);
  static const float positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  static const float colors[] = {1, 0.5f, 1, 1, 1, 0.5f, 1, 1, 1, 0.5f, 1, 1, 1, 0.5f, 1, 1};
  state->setVertexAttribPointer("a_position", 2, GL_FLOAT, GL_FALSE, 0, positions);
  state->setVertexAttribPointer("a_color", 4, GL_FLOAT, GL_FALSE, 0, colors);
  state->setVertexAttribPointer("a_missing", 4, GL_FLOAT, GL_FALSE, 0, colors);  // ignored
  state->setUniformVec4("u_color", Vec4(0.5f, 1, 0, 1));
  // 3 sets bits 0 and 1, for a_position and a_color; a_missing adds no bit.
  EXPECT_EQ(state->getVertexAttribsFlags(), 3u);

  state->apply(Mat4());
  EXPECT_EQ(GLStateCache::enabledAttributes(), 3u);
  EXPECT_EQ(GLStateCache::currentProgram(), static_cast<int>(state->getGLProgram()->getProgram()));
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // Expected pixel: the vertex colour (1, 0.5, 1, 1) times u_color (0.5, 1, 0, 1), component by
  // component, is (0.5, 0.5, 0, 1), about (128, 128, 0, 255).
  EXPECT_TRUE(regionNear(0, 0, width(), height(), {128, 128, 0, 255}));
}

}  // namespace
}  // namespace mirelo
