/*
 * Checks the Configuration singleton against a pretend GL whose string and integer answers are
 * fixed, so capability flags, limits and stored strings can be compared with known inputs without
 * a context. The fixture calls destroyInstance before and after each test, and gather hands the
 * two FakeGL functions to gatherGLInfo, so every instance a test inspects was built by that one
 * call. FakeGL's static members are the state shared between the fake and the tests: the fixture
 * resets them, a test sets extensions or nullStrings before gathering, and integerQueries records
 * which limits were asked for.
 */
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "mirelo/foundation/Configuration.h"

using mirelo::Configuration;
using mirelo::Value;

namespace {

// Answers of a pretend GL implementation, and the integer queries it was asked.
struct FakeGL {
  // Returned as is for GL_EXTENSIONS, so a test may pass nullptr to mimic a GL with no extension
  // string.
  static inline const char* extensions = nullptr;
  // When true, getString answers nullptr for every name, before the switch is reached.
  static inline bool nullStrings = false;
  // Collects every name getIntegerv receives, so a test can tell whether a limit was queried at
  // all.
  static inline std::set<unsigned int> integerQueries;

  // The version string starts with "OpenGL ES 2.0", the same prefix the GL test expects from a
  // real context; names outside the switch get nullptr.
  static const unsigned char* getString(unsigned int name) {
    if (nullStrings) return nullptr;
    switch (name) {
      case GL_VENDOR:
        return reinterpret_cast<const unsigned char*>("Vendor");
      case GL_RENDERER:
        return reinterpret_cast<const unsigned char*>("Renderer");
      case GL_VERSION:
        return reinterpret_cast<const unsigned char*>("OpenGL ES 2.0");
      case GL_EXTENSIONS:
        return reinterpret_cast<const unsigned char*>(extensions);
      default:
        return nullptr;
    }
  }
  // The name is recorded before the lookup, so queries the table cannot answer still count; for
  // those, *value is left as the caller set it.
  static void getIntegerv(unsigned int name, int* value) {
    integerQueries.insert(name);
    // The function-local static is built on the first call and shared by all later ones.
    static const std::map<unsigned int, int> answers = {
        {GL_MAX_TEXTURE_SIZE, 4096}, {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 16}, {GL_MAX_SAMPLES_APPLE, 4}};
    auto it = answers.find(name);
    if (it != answers.end()) *value = it->second;
  }
};

class ConfigurationTest : public ::testing::Test {
 protected:
  ConfigurationTest() {
    Configuration::destroyInstance();
    FakeGL::extensions = "";
    FakeGL::nullStrings = false;
    FakeGL::integerQueries.clear();
  }
  ~ConfigurationTest() override { Configuration::destroyInstance(); }

  // The extension string must be set before gatherGLInfo runs, because the fake reads
  // FakeGL::extensions only at query time.
  Configuration* gather(const char* extensions) {
    FakeGL::extensions = extensions;
    Configuration* config = Configuration::getInstance();
    config->gatherGLInfo({FakeGL::getString, FakeGL::getIntegerv});
    return config;
  }
};

// Only the engine's compiled-in entries exist at this point; the light limits already read 1 and
// the GL limits read 0.
TEST_F(ConfigurationTest, BeforeGatheringOnlyTheEngineEntriesExist) {
  Configuration* config = Configuration::getInstance();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config, Configuration::getInstance());
  EXPECT_FALSE(config->supportsShareableVAO());
  EXPECT_FALSE(config->supportsNPOT());
  EXPECT_EQ(config->getMaxTextureSize(), 0);
  EXPECT_EQ(config->getMaxDirLightsInShader(), 1);
  EXPECT_EQ(config->getMaxPointLightsInShader(), 1);
  EXPECT_EQ(config->getMaxSpotLightsInShader(), 1);
  EXPECT_EQ(config->getValue("mirelo.x.version").asString(), "mirelo 3.5");
  EXPECT_EQ(config->getValue("mirelo.x.build_type").asString(), "RELEASE");
  EXPECT_TRUE(config->getValue("mirelo.x.compiled_with_gl_state_cache").asBool());
  // The default passed here is true, so reading false shows the key is stored as false rather than
  // missing.
  EXPECT_FALSE(config->getValue("mirelo.x.compiled_with_profiler", Value(true)).asBool());
  // The director's own keys are never stored: its defaults always come back.
  EXPECT_EQ(config->getValue("mirelo.x.fps", Value(60)).asInt(), 60);
  // GL keys appear only after gathering, so this lookup finds nothing and yields a null Value.
  EXPECT_TRUE(config->getValue("gl.vendor").isNull());
}

TEST_F(ConfigurationTest, CapabilitiesComeFromTheExtensionString) {
  struct Case {
    const char* extensions;
    bool vao, bgra, s3tc, atitc, pvrtc, discard, etc1;
  };
  // Each row gives an extension string and the seven flags expected from it; the last field is
  // compared with the stored gl.supports_ETC1 entry, not with supportsETC.
  const Case cases[] = {
      {"", false, false, false, false, false, false, false},
      {"GL_OES_vertex_array_object", true, false, false, false, false, false, false},
      {"GL_APPLE_vertex_array_object GL_EXT_discard_framebuffer", true, false, false, false, false, true,
       false},
      // The shorter name the engine looks for is a prefix of the real one.
      {"GL_IMG_texture_format_BGRA8888", false, true, false, false, false, false, false},
      {"GL_EXT_texture_compression_s3tc GL_AMD_compressed_ATC_texture GL_IMG_texture_compression_pvrtc "
       "GL_OES_compressed_ETC1_RGB8_texture",
       false, false, true, true, true, false, true},
  };
  // SCOPED_TRACE tags any failure with the row's extension string, and destroyInstance at the end
  // of the loop makes the next gather start from a new instance.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extensions);
    Configuration* config = gather(c.extensions);
    EXPECT_EQ(config->supportsShareableVAO(), c.vao);
    EXPECT_EQ(config->supportsBGRA8888(), c.bgra);
    EXPECT_EQ(config->supportsS3TC(), c.s3tc);
    EXPECT_EQ(config->supportsATITC(), c.atitc);
    EXPECT_EQ(config->supportsPVRTC(), c.pvrtc);
    EXPECT_EQ(config->supportsDiscardFramebuffer(), c.discard);
    // NPOT reads true for every row, including the empty extension string.
    EXPECT_TRUE(config->supportsNPOT());
    EXPECT_FALSE(config->supportsETC());  // never reported, whatever the GL offers
    EXPECT_EQ(config->getValue("gl.supports_ETC1").asBool(), c.etc1);
    EXPECT_EQ(config->getValue("gl.supports_vertex_array_object").asBool(), c.vao);
    EXPECT_EQ(config->getValue("gl.supports_BGRA8888").asBool(), c.bgra);
    EXPECT_TRUE(config->getValue("gl.supports_NPOT").asBool());
    Configuration::destroyInstance();
  }
}

// 4096 and 16 come from FakeGL's answer table; getInfo is expected to list gathered GL keys and
// engine keys together.
TEST_F(ConfigurationTest, LimitsAndStringsAreStored) {
  Configuration* config = gather("GL_EXT_discard_framebuffer");
  EXPECT_EQ(config->getMaxTextureSize(), 4096);
  EXPECT_EQ(config->getValue("gl.max_texture_size").asInt(), 4096);
  EXPECT_EQ(config->getValue("gl.max_texture_units").asInt(), 16);
  EXPECT_EQ(config->getValue("gl.vendor").asString(), "Vendor");
  EXPECT_EQ(config->getValue("gl.renderer").asString(), "Renderer");
  EXPECT_EQ(config->getValue("gl.version").asString(), "OpenGL ES 2.0");
  std::string info = config->getInfo();
  EXPECT_NE(info.find("gl.max_texture_size"), std::string::npos);
  EXPECT_NE(info.find("mirelo.x.version"), std::string::npos);
}

// integerQueries is a set, so a count of 1 means the sample limit was asked for at least once. It
// is cleared between the two gathers so the second count reflects only the second call.
TEST_F(ConfigurationTest, MaxSamplesIsAskedForOnlyWhenTheExtensionIsListed) {
  Configuration* config = gather("GL_OES_vertex_array_object");
  EXPECT_EQ(FakeGL::integerQueries.count(GL_MAX_SAMPLES_APPLE), 0u);
  EXPECT_EQ(config->getValue("gl.max_samples_allowed").asInt(), 0);
  Configuration::destroyInstance();
  FakeGL::integerQueries.clear();
  config = gather("GL_APPLE_framebuffer_multisample");
  EXPECT_EQ(FakeGL::integerQueries.count(GL_MAX_SAMPLES_APPLE), 1u);
  EXPECT_EQ(config->getValue("gl.max_samples_allowed").asInt(), 4);
}

// With nullStrings set and a null extension string, every string query yields nullptr. The "unset"
// defaults do not come back, so the keys are stored as empty strings, and supports_S3TC is stored
// as false rather than left absent.
TEST_F(ConfigurationTest, MissingGLStringsReadAsEmpty) {
  FakeGL::nullStrings = true;
  Configuration* config = gather(nullptr);
  EXPECT_EQ(config->getValue("gl.vendor", Value("unset")).asString(), "");
  EXPECT_EQ(config->getValue("gl.version", Value("unset")).asString(), "");
  EXPECT_FALSE(config->supportsShareableVAO());
  EXPECT_FALSE(config->getValue("gl.supports_S3TC", Value(true)).asBool());
}

}  // namespace
