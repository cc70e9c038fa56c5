#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "mirelo/foundation/Configuration.h"
#include "tests/support/GLFixture.h"

using mirelo::Configuration;

namespace {

class ConfigurationGLTest : public mirelo::test::GLFixture {
 protected:
  ~ConfigurationGLTest() override { Configuration::destroyInstance(); }
};

// On a real ES 2.0 context: the capabilities agree with what the context reports, and gathering them
// leaves no GL error behind for a later, unrelated check to trip over.
TEST_F(ConfigurationGLTest, GathersTheCapabilitiesOfTheCurrentContext) {
  while (glGetError() != GL_NO_ERROR) {
  }
  Configuration::destroyInstance();
  Configuration* config = Configuration::getInstance();
  config->gatherGLInfo();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  EXPECT_GT(config->getMaxTextureSize(), 0);
  EXPECT_EQ(config->getMaxTextureSize(), maxTexture);
  EXPECT_EQ(config->getValue("gl.version").asString().rfind("OpenGL ES 2.0", 0), 0u);
  EXPECT_FALSE(config->getValue("gl.renderer").asString().empty());

  std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  EXPECT_EQ(config->supportsShareableVAO(), extensions.find("vertex_array_object") != std::string::npos);
  EXPECT_EQ(config->supportsDiscardFramebuffer(),
            extensions.find("GL_EXT_discard_framebuffer") != std::string::npos);
  if (extensions.find("GL_APPLE_framebuffer_multisample") == std::string::npos) {
    EXPECT_EQ(config->getValue("gl.max_samples_allowed").asInt(), 0);
  }
}

}  // namespace
