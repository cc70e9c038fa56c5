// The state cache through a recording GL table: no context needed.

#include "mirelo/render/GLStateCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirelo/render/RenderHooks.h"
#include "tests/support/RecordingGL.h"

namespace mirelo {
namespace {

using test::RecordingGL;
using Calls = std::vector<std::string>;

// Runs the state cache against a recording GL table; each test starts and ends from an invalidated
// cache.
class GLStateCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // invalidate keeps the active unit, so pin it to unit 0 first; then start from a cache that knows
    // nothing else.
    GLStateCache::bindTextureUnit(0, 0xBEEF);
    GLStateCache::invalidate();
    recording_.clear();
  }
  // Invalidated again so a later test cannot inherit cached binds from this one.
  void TearDown() override { GLStateCache::invalidate(); }

  // Records the GL calls the cache makes; it is cleared before each step so expectations cover
  // only that step.
  RecordingGL recording_;
};

TEST_F(GLStateCacheTest, TextureBindsAreSkippedPerUnitAndLeaveTheRequestedUnitActive) {
  GLStateCache::bindTexture(5);
  GLStateCache::bindTextureUnit(0, 5);
  // bindTexture binds on the active unit, unit 0, so binding 5 on unit 0 right after is skipped.
  EXPECT_EQ(recording_.calls(), (Calls{RecordingGL::call("glBindTexture", GL_TEXTURE_2D, 5)}));

  recording_.clear();
  GLStateCache::bindTextureUnit(1, 5);
  EXPECT_EQ(recording_.calls(), (Calls{RecordingGL::call("glActiveTexture", GL_TEXTURE1),
                                       RecordingGL::call("glBindTexture", GL_TEXTURE_2D, 5)}));

  // Unit 0 still holds 5, so no bind; but unit 1 is active, and a parameter or sub-image call after this
  // must reach unit 0's texture: the unit is made active again.
  recording_.clear();
  GLStateCache::bindTextureUnit(0, 5);
  EXPECT_EQ(recording_.calls(), (Calls{RecordingGL::call("glActiveTexture", GL_TEXTURE0)}));
  EXPECT_EQ(GLStateCache::activeTextureUnit(), static_cast<int>(GL_TEXTURE0));

  recording_.clear();
  GLStateCache::bindTexture(5);
  EXPECT_TRUE(recording_.calls().empty());
}

TEST_F(GLStateCacheTest, DeletingATextureForgetsItOnEveryUnitHoldingIt) {
  GLStateCache::bindTextureUnit(0, 7);
  GLStateCache::bindTextureUnit(3, 7);
  GLStateCache::bindTextureUnit(1, 8);
  recording_.clear();
  // Record the name deleted rather than its address.
  recording_.table().deleteTextures = [](GLsizei n, const GLuint* names) {
    RecordingGL::current()->record(RecordingGL::call("glDeleteTextures", n, names[0]));
  };

  GLStateCache::deleteTexture(7);
  // The recorded call shows the deleted name, 7.
  EXPECT_EQ(recording_.calls(), (Calls{RecordingGL::call("glDeleteTextures", 1, 7)}));
  EXPECT_EQ(GLStateCache::boundTexture(0), -1);
  EXPECT_EQ(GLStateCache::boundTexture(3), -1);
  EXPECT_EQ(GLStateCache::boundTexture(1), 8);

  recording_.clear();
  GLStateCache::bindTextureUnit(3, 7);
  GLStateCache::bindTextureUnit(0, 7);
  GLStateCache::bindTextureUnit(1, 8);
  // Units 3 and 0 are bound again because the delete forgot them. Unit 1 still holds 8, so it only
  // becomes active.
  EXPECT_EQ(recording_.calls(), (Calls{RecordingGL::call("glActiveTexture", GL_TEXTURE3),
                                       RecordingGL::call("glBindTexture", GL_TEXTURE_2D, 7),
                                       RecordingGL::call("glActiveTexture", GL_TEXTURE0),
                                       RecordingGL::call("glBindTexture", GL_TEXTURE_2D, 7),
                                       RecordingGL::call("glActiveTexture", GL_TEXTURE1)}));
}

TEST_F(GLStateCacheTest, TextureUnitsOutsideTheTableAreRefused) {
  // Negative units and units of 16 and above are refused with no GL call, and the active unit
  // stays at 0.
  for (int unit : {-1, 16, 1000}) {
    GLStateCache::bindTextureUnit(unit, 3);
    EXPECT_EQ(GLStateCache::boundTexture(unit), -1) << unit;
  }
  EXPECT_TRUE(recording_.calls().empty());
  EXPECT_EQ(GLStateCache::activeTextureUnit(), static_cast<int>(GL_TEXTURE0));
}

TEST_F(GLStateCacheTest, BlendFunctionOneZeroSwitchesBlendingOff) {
  struct Step {
    GLenum src, dst;
    Calls expected;
  };
  // GL_ONE, GL_ZERO disables blending instead of being sent. Every change to another pair records
  // glEnable as well as glBlendFunc, even when coming from a pair that was already enabled, and a
  // repeated pair records nothing.
  const Step steps[] = {
      {GL_ONE, GL_ZERO, {RecordingGL::call("glDisable", GL_BLEND)}},
      {GL_ONE, GL_ZERO, {}},
      {GL_ONE,
       GL_ONE_MINUS_SRC_ALPHA,
       {RecordingGL::call("glEnable", GL_BLEND),
        RecordingGL::call("glBlendFunc", GL_ONE, GL_ONE_MINUS_SRC_ALPHA)}},
      {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, {}},
      {GL_SRC_ALPHA,
       GL_ONE_MINUS_SRC_ALPHA,
       {RecordingGL::call("glEnable", GL_BLEND),
        RecordingGL::call("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)}},
      {GL_ONE, GL_ZERO, {RecordingGL::call("glDisable", GL_BLEND)}},
  };
  for (const Step& step : steps) {
    recording_.clear();
    GLStateCache::setBlendFunc(step.src, step.dst);
    EXPECT_EQ(recording_.calls(), step.expected) << step.src << ", " << step.dst;
  }
  EXPECT_EQ(GLStateCache::currentBlendFunc(), (BlendFunc{GL_ONE, GL_ZERO}));
  EXPECT_TRUE(GLStateCache::currentBlendFunc().isDisabled());
}

TEST_F(GLStateCacheTest, EnableAttributesTouchesOnlyTheLocationsThatChange) {
  GLStateCache::enableAttributes(7);
  // The mask is a bit per location, so 7 enables locations 0, 1 and 2.
  EXPECT_EQ(recording_.calls(), (Calls{RecordingGL::call("glEnableVertexAttribArray", 0),
                                       RecordingGL::call("glEnableVertexAttribArray", 1),
                                       RecordingGL::call("glEnableVertexAttribArray", 2)}));
  recording_.clear();
  GLStateCache::enableAttributes(5);
  EXPECT_EQ(recording_.calls(), (Calls{RecordingGL::call("glDisableVertexAttribArray", 1)}));
  recording_.clear();
  GLStateCache::enableAttributes(5);
  EXPECT_TRUE(recording_.calls().empty());
  recording_.clear();
  GLStateCache::enableAttributes(1u << 15);
  // Only the bits that change are touched, in ascending location order: 0 and 2 are switched off
  // and 15 on.
  EXPECT_EQ(recording_.calls(), (Calls{RecordingGL::call("glDisableVertexAttribArray", 0),
                                       RecordingGL::call("glDisableVertexAttribArray", 2),
                                       RecordingGL::call("glEnableVertexAttribArray", 15)}));
}

TEST_F(GLStateCacheTest, VertexArraysAreBoundOnlyWhenSupported) {
  GLStateCache::bindVertexArray(4);
  EXPECT_TRUE(recording_.calls().empty());
  // Without the shareable-VAO hook, the bind is dropped and the cache still reports 0.
  EXPECT_EQ(GLStateCache::boundVertexArray(), 0u);

  RenderHooks hooks;
  hooks.supportsShareableVAO = [] { return true; };
  ScopedRenderHooks scope(hooks);
  GLStateCache::bindVertexArray(4);
  GLStateCache::bindVertexArray(4);
  EXPECT_EQ(recording_.calls(), (Calls{RecordingGL::call("glBindVertexArrayOES", 4)}));

  // Enabling attributes is for client-side arrays, so it unbinds the vertex-array object first.
  recording_.clear();
  GLStateCache::enableAttributes(1);
  EXPECT_EQ(recording_.calls(), (Calls{RecordingGL::call("glBindVertexArrayOES", 0),
                                       RecordingGL::call("glEnableVertexAttribArray", 0)}));
}

TEST_F(GLStateCacheTest, ProgramsAreUsedOnceAndForgottenWhenDeleted) {
  GLStateCache::useProgram(3);
  GLStateCache::useProgram(3);
  // Deleting program 9 leaves 3 current, so the following use of 3 sends nothing.
  GLStateCache::deleteProgram(9);  // not current: 3 stays current
  GLStateCache::useProgram(3);
  EXPECT_EQ(recording_.calls(),
            (Calls{RecordingGL::call("glUseProgram", 3), RecordingGL::call("glDeleteProgram", 9)}));

  recording_.clear();
  GLStateCache::deleteProgram(3);
  GLStateCache::useProgram(3);
  // Deleting the current program makes the cache forget it, so using the same name again is sent.
  EXPECT_EQ(recording_.calls(),
            (Calls{RecordingGL::call("glDeleteProgram", 3), RecordingGL::call("glUseProgram", 3)}));
}

TEST_F(GLStateCacheTest, InvalidateForgetsAllButTheActiveUnitAndResetsTheMatrixStacks) {
  // Static so the captureless reset hook can count its calls.
  static int resets;
  resets = 0;
  RenderHooks hooks;
  hooks.supportsShareableVAO = [] { return true; };
  hooks.resetMatrixStacks = [] { ++resets; };
  ScopedRenderHooks scope(hooks);

  GLStateCache::useProgram(2);
  GLStateCache::bindTextureUnit(2, 6);
  GLStateCache::setBlendFunc(GL_ONE, GL_ONE);
  GLStateCache::enableAttributes(3);  // unbinds the VAO, so bind it afterwards
  GLStateCache::bindVertexArray(5);
  GLStateCache::invalidate();
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(GLStateCache::activeTextureUnit(), static_cast<int>(GL_TEXTURE2));

  recording_.clear();
  GLStateCache::useProgram(2);
  GLStateCache::bindTextureUnit(2, 6);
  GLStateCache::setBlendFunc(GL_ONE, GL_ONE);
  GLStateCache::bindVertexArray(5);
  GLStateCache::enableAttributes(3);
  EXPECT_EQ(recording_.calls(),
            (Calls{RecordingGL::call("glUseProgram", 2), RecordingGL::call("glBindTexture", GL_TEXTURE_2D, 6),
                   RecordingGL::call("glEnable", GL_BLEND), RecordingGL::call("glBlendFunc", GL_ONE, GL_ONE),
                   RecordingGL::call("glBindVertexArrayOES", 5), RecordingGL::call("glBindVertexArrayOES", 0),
                   RecordingGL::call("glEnableVertexAttribArray", 0),
                   RecordingGL::call("glEnableVertexAttribArray", 1)}));
}

}  // namespace
}  // namespace mirelo
