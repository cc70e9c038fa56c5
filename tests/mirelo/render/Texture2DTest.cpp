/*
 * Checks the texture's CPU pixel conversions byte for byte and its format table, then checks its
 * uploads in two ways. Through a recording GL call table, the exact calls and their arguments are
 * compared. On a headless GL, each texture is drawn over the target and read back texel by texel.
 * Render hooks are scoped per test to claim or deny compressed formats, or to set the content
 * scale or the maximum texture size. The static settings a test changes, the conversion strip
 * budget and the default pixel format, are put back in the fixtures' TearDown. The text cases
 * compare a texture made from a string with the system rasteriser's own bitmap.
 */
#include "mirelo/render/Texture2D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ioskit/Bitmap.h"
#include "ioskit/gl/GLExtensions.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/platform/Device.h"
#include "mirelo/platform/Image.h"
#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/GLProgramCache.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/RenderHooks.h"
#include "mirelo/text/SystemFontDefinition.h"
#include "tests/mirelo/render/TextureDrawing.h"
#include "tests/support/GLFixture.h"
#include "tests/support/RecordingGL.h"

namespace mirelo {
namespace {

using test::RecordingGL;
using Bytes = std::vector<uint8_t>;

// 16-bit results are native uint16 values; spell them out as such.
Bytes u16(std::initializer_list<uint16_t> values) {
  // Each value is copied in native byte order, so the expected bytes match a converter that stores
  // uint16 values straight to memory; 0xAE7D comes out as 0x7D, 0xAE on a little-endian machine.
  Bytes out(values.size() * 2);
  size_t i = 0;
  for (uint16_t v : values) std::memcpy(out.data() + 2 * i++, &v, 2);
  return out;
}

struct ConversionCase {
  const char* name;
  PixelFormat from;
  Bytes input;
  PixelFormat to;
  Bytes expected;
};

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

// A real conversion returns the target format and a new buffer, distinct from the input, which the
// caller frees with std::free. Worked case: RGBA (0xAB, 0xCD, 0xEF) to RGB565 keeps the top 5, 6
// and 5 bits, 21 << 11 | 51 << 5 | 29 = 0xAE7D. To RGB5A1, alpha 0x80 keeps its top bit, giving 21
// << 11 | 25 << 6 | 29 << 1 | 1 = 0xAE7B, while alpha 0x7F in the second pixel gives 0.
TEST_P(ConversionTest, ConvertsBitExactly) {
  const ConversionCase& c = GetParam();
  unsigned char* out = nullptr;
  size_t outLen = 0;
  PixelFormat result =
      Texture2D::convertDataToFormat(c.input.data(), c.input.size(), c.from, c.to, &out, &outLen);
  EXPECT_EQ(result, c.to);
  ASSERT_NE(out, c.input.data());
  // Four-bit targets keep each byte's high nibble: (0xAB, 0xCD, 0xEF, 0x80) gives 0xACE8, and grey
  // 0x9C gives 0x999F with the alpha nibble filled to 0xF.
  EXPECT_EQ(Bytes(out, out + outLen), c.expected);
  std::free(out);
}

// (0xAB, 0xCD, 0xEF, 0x80) and grey 0x9C carry distinct bits in every field, so a shift or mask that is
// off by one shows. The second pixel of each input checks the stride; trailing partial pixels are dropped.
INSTANTIATE_TEST_SUITE_P(
    Texture2D, ConversionTest,
    ::testing::Values(
        ConversionCase{"RGBA_to_RGB888",
                       PixelFormat::RGBA8888,
                       {0xAB, 0xCD, 0xEF, 0x80, 1, 2, 3, 4},
                       PixelFormat::RGB888,
                       {0xAB, 0xCD, 0xEF, 1, 2, 3}},
        ConversionCase{"RGBA_to_RGB565",
                       PixelFormat::RGBA8888,
                       {0xAB, 0xCD, 0xEF, 0x80},
                       PixelFormat::RGB565,
                       u16({0xAE7D})},
        ConversionCase{"RGBA_to_A8",
                       PixelFormat::RGBA8888,
                       {0xAB, 0xCD, 0xEF, 0x80, 1, 2, 3, 4},
                       PixelFormat::A8,
                       {0x80, 4}},
        ConversionCase{"RGBA_to_I8",
                       PixelFormat::RGBA8888,
                       {0xAB, 0xCD, 0xEF, 0x80, 255, 255, 255, 0},
                       PixelFormat::I8,
                       {199, 255}},
        ConversionCase{
            "RGBA_to_AI88", PixelFormat::RGBA8888, {0xAB, 0xCD, 0xEF, 0x80}, PixelFormat::AI88, {199, 0x80}},
        ConversionCase{"RGBA_to_RGBA4444",
                       PixelFormat::RGBA8888,
                       {0xAB, 0xCD, 0xEF, 0x80, 0xFF, 0, 0x10, 0x0F},
                       PixelFormat::RGBA4444,
                       u16({0xACE8, 0xF010})},
        ConversionCase{"RGBA_to_RGB5A1",
                       PixelFormat::RGBA8888,
                       {0xAB, 0xCD, 0xEF, 0x80, 0xFF, 0, 0, 0x7F},
                       PixelFormat::RGB5A1,
                       u16({0xAE7B, 0xF800})},
        ConversionCase{"RGB888_to_RGBA",
                       PixelFormat::RGB888,
                       {0xAB, 0xCD, 0xEF, 7, 8, 9, 0xEE},
                       PixelFormat::RGBA8888,
                       {0xAB, 0xCD, 0xEF, 255, 7, 8, 9, 255}},
        ConversionCase{
            "RGB888_to_RGB565", PixelFormat::RGB888, {0xAB, 0xCD, 0xEF}, PixelFormat::RGB565, u16({0xAE7D})},
        ConversionCase{
            "RGB888_to_I8", PixelFormat::RGB888, {0xAB, 0xCD, 0xEF, 0, 0, 1}, PixelFormat::I8, {199, 0}},
        ConversionCase{
            "RGB888_to_AI88", PixelFormat::RGB888, {0xAB, 0xCD, 0xEF}, PixelFormat::AI88, {199, 255}},
        ConversionCase{"RGB888_to_RGBA4444",
                       PixelFormat::RGB888,
                       {0xAB, 0xCD, 0xEF},
                       PixelFormat::RGBA4444,
                       u16({0xACEF})},
        ConversionCase{
            "RGB888_to_RGB5A1", PixelFormat::RGB888, {0xAB, 0xCD, 0xEF}, PixelFormat::RGB5A1, u16({0xAE7B})},
        ConversionCase{"I8_to_RGBA",
                       PixelFormat::I8,
                       {0x9C, 0x01},
                       PixelFormat::RGBA8888,
                       {0x9C, 0x9C, 0x9C, 255, 1, 1, 1, 255}},
        ConversionCase{"I8_to_RGB888", PixelFormat::I8, {0x9C}, PixelFormat::RGB888, {0x9C, 0x9C, 0x9C}},
        ConversionCase{"I8_to_RGB565", PixelFormat::I8, {0x9C}, PixelFormat::RGB565, u16({0x9CF3})},
        ConversionCase{"I8_to_AI88", PixelFormat::I8, {0x9C}, PixelFormat::AI88, {0x9C, 0xFF}},
        ConversionCase{"I8_to_RGBA4444", PixelFormat::I8, {0x9C}, PixelFormat::RGBA4444, u16({0x999F})},
        ConversionCase{"I8_to_RGB5A1", PixelFormat::I8, {0x9C}, PixelFormat::RGB5A1, u16({0x9CE7})},
        ConversionCase{"AI88_to_RGBA",
                       PixelFormat::AI88,
                       {0x9C, 0x42, 7},
                       PixelFormat::RGBA8888,
                       {0x9C, 0x9C, 0x9C, 0x42}},
        ConversionCase{
            "AI88_to_RGB888", PixelFormat::AI88, {0x9C, 0x42}, PixelFormat::RGB888, {0x9C, 0x9C, 0x9C}},
        ConversionCase{"AI88_to_RGB565", PixelFormat::AI88, {0x9C, 0x42}, PixelFormat::RGB565, u16({0x9CF3})},
        ConversionCase{"AI88_to_A8", PixelFormat::AI88, {0x9C, 0x42, 1, 2}, PixelFormat::A8, {0x42, 2}},
        ConversionCase{"AI88_to_I8", PixelFormat::AI88, {0x9C, 0x42, 1, 2}, PixelFormat::I8, {0x9C, 1}},
        ConversionCase{
            "AI88_to_RGBA4444", PixelFormat::AI88, {0x9C, 0x42}, PixelFormat::RGBA4444, u16({0x9994})},
        ConversionCase{
            "AI88_to_RGB5A1", PixelFormat::AI88, {0x9C, 0x82}, PixelFormat::RGB5A1, u16({0x9CE7})}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

// A pair the converter has no route for returns the source format and hands back the input pointer
// and length untouched, so there is no buffer to free. This covers same-to-same, AUTO as the
// target, BGRA, 16-bit sources and compressed formats.
TEST(Texture2DConversion, PairsWithoutAConverterReturnTheDataUnchanged) {
  const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Pair {
    PixelFormat from, to;
  };
  for (Pair p :
       {Pair{PixelFormat::RGBA8888, PixelFormat::AUTO}, Pair{PixelFormat::RGBA8888, PixelFormat::RGBA8888},
        Pair{PixelFormat::RGBA4444, PixelFormat::RGBA8888}, Pair{PixelFormat::RGB565, PixelFormat::RGB888},
        Pair{PixelFormat::A8, PixelFormat::RGBA8888}, Pair{PixelFormat::BGRA8888, PixelFormat::RGBA8888},
        Pair{PixelFormat::I8, PixelFormat::A8}, Pair{PixelFormat::RGB888, PixelFormat::A8},
        Pair{PixelFormat::RGBA8888, PixelFormat::BGRA8888}, Pair{PixelFormat::RGBA8888, PixelFormat::PVRTC4},
        Pair{PixelFormat::S3TC_DXT1, PixelFormat::RGBA8888}}) {
    unsigned char* out = nullptr;
    size_t outLen = 0;
    EXPECT_EQ(Texture2D::convertDataToFormat(data.data(), data.size(), p.from, p.to, &out, &outLen), p.from)
        << static_cast<int>(p.from) << " -> " << static_cast<int>(p.to);
    EXPECT_EQ(out, data.data());
    EXPECT_EQ(outLen, data.size());
  }
}

TEST(Texture2DTable, HoldsTheUploadableFormatsOnly) {
  // The table describes each format that can go to the GL; AUTO and NONE describe no data and have
  // no entry.
  const PixelFormatInfoMap& table = Texture2D::getPixelFormatTable();
  EXPECT_EQ(table.count(PixelFormat::AUTO), 0u);
  EXPECT_EQ(table.count(PixelFormat::NONE), 0u);
  // The alpha flag of A8 is off, unlike AI88's: readers rely on it to choose premultiplication.
  EXPECT_FALSE(table.at(PixelFormat::A8).alpha);
  EXPECT_TRUE(table.at(PixelFormat::AI88).alpha);
  EXPECT_EQ(table.at(PixelFormat::RGBA4444).type, static_cast<GLenum>(GL_UNSIGNED_SHORT_4_4_4_4));
  EXPECT_EQ(table.at(PixelFormat::PVRTC2A).internalFormat, 0x8C03u);
  // Every format numbered 1 to 20 has an entry, and exactly those numbered 10 and up are flagged
  // compressed.
  for (int f = 1; f <= 20; ++f) {
    auto it = table.find(static_cast<PixelFormat>(f));
    ASSERT_NE(it, table.end()) << f;
    EXPECT_EQ(it->second.compressed, f >= 10) << f;
  }
}

// ---------- upload through a recording table ----------

class Texture2DRecordingTest : public ::testing::Test {
 protected:
  // Binds through the cache and then invalidates it, so each test starts with no binding
  // remembered by the cache.
  void SetUp() override {
    GLStateCache::bindTextureUnit(0, 0xBEEF);
    GLStateCache::invalidate();
    // Textures pick their program from the program cache; made here (without a GL, so empty and quiet)
    // it stays out of the recording.
    setLogForwarder([](const char*) {});
    GLProgramCache::getInstance();
    setLogForwarder(nullptr);
    // Cleared last, so each test's recording begins with its own calls.
    recording_.clear();
  }
  void TearDown() override {
    // The program cache made in SetUp is destroyed, so the next test makes a new one under its own
    // table.
    GLProgramCache::destroyInstance();
    GLStateCache::invalidate();
  }

  RecordingGL recording_;
};

// The alignment is the largest of 8, 4, 2 and 1 that divides a row's bytes. RGB888 at width 3 has
// 9-byte rows (1) and at width 4 has 12 (4); RGBA8888 at width 2 has 8 (8); RGB565 at width 1 has
// 2 (2); A8 at width 5 has 5 (1).
TEST_F(Texture2DRecordingTest, UnpackAlignmentIsTheLargestTheRowAllowsAndSetForEveryUpload) {
  struct Case {
    PixelFormat format;
    int width;
    int expected;
  };
  for (Case c :
       {Case{PixelFormat::RGB888, 3, 1}, Case{PixelFormat::RGB888, 4, 4}, Case{PixelFormat::RGBA8888, 2, 8},
        Case{PixelFormat::RGB565, 1, 2}, Case{PixelFormat::A8, 5, 1}}) {
    // Width times 4 bytes times 2 rows is enough for every format here, none of which takes more
    // than 4 bytes a pixel.
    Bytes data(static_cast<size_t>(c.width) * 4 * 2);
    Texture2D texture;
    // Cleared after the texture is constructed and before its upload, so only that upload's
    // glPixelStorei is counted.
    recording_.clear();
    ASSERT_TRUE(texture.initFromData(data.data(), data.size(), c.format, c.width, 2, Size()));
    EXPECT_EQ(recording_.count(RecordingGL::call("glPixelStorei", GL_UNPACK_ALIGNMENT, c.expected)), 1u)
        << static_cast<int>(c.format) << " width " << c.width;
  }
}

// With PVRTC claimed, the three levels go to the GL compressed: PVRTC4 at 4 bits a pixel takes 64
// * 64 / 2 = 2048 bytes, then 512 for 32 x 32 and 128 for 16 x 16. The alignment is set to 1 once
// for all levels, and having several levels sets a mipmapping min filter.
TEST_F(Texture2DRecordingTest, MipmappedCompressedUploadHalvesEachLevel) {
  RenderHooks hooks;
  hooks.supportsPVRTC = [] { return true; };
  ScopedRenderHooks scope(hooks);
  Bytes level0(2048), level1(512), level2(128);
  MipmapInfo levels[3] = {{level0.data(), 2048}, {level1.data(), 512}, {level2.data(), 128}};
  Texture2D texture;
  ASSERT_TRUE(texture.initFromMipmaps(levels, 3, PixelFormat::PVRTC4, 64, 64));
  EXPECT_TRUE(texture.hasMipmaps());
  EXPECT_EQ(recording_.count(RecordingGL::call("glPixelStorei", GL_UNPACK_ALIGNMENT, 1)), 1u);
  EXPECT_EQ(recording_.count(RecordingGL::call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                                               GL_LINEAR_MIPMAP_NEAREST)),
            1u);
  // Each level halves the side and quarters the byte count, and its call must carry that level's
  // own data pointer.
  for (int i = 0, size = 64, len = 2048; i < 3; ++i, size /= 2, len /= 4) {
    EXPECT_EQ(recording_.count(RecordingGL::call("glCompressedTexImage2D", GL_TEXTURE_2D, i, 0x8C00, size,
                                                 size, 0, len, levels[i].address)),
              1u)
        << "level " << i;
  }
  EXPECT_EQ(texture.getPixelsWide(), 64);
  EXPECT_EQ(texture.getBitsPerPixel(), 4u);
}

// Refused first: zero levels, AUTO or NONE as the format, and a width of 0.
TEST_F(Texture2DRecordingTest, RefusesWhatItCannotUpload) {
  RenderHooks hooks;
  hooks.supportsPVRTC = hooks.supportsS3TC = [] { return false; };
  ScopedRenderHooks scope(hooks);
  Bytes data(64);
  MipmapInfo level{data.data(), 64};
  Texture2D texture;
  EXPECT_FALSE(texture.initFromMipmaps(&level, 0, PixelFormat::RGBA8888, 2, 2));
  EXPECT_FALSE(texture.initFromMipmaps(&level, 1, PixelFormat::AUTO, 2, 2));
  EXPECT_FALSE(texture.initFromMipmaps(&level, 1, PixelFormat::NONE, 2, 2));
  EXPECT_FALSE(texture.initFromMipmaps(&level, 1, PixelFormat::RGBA8888, 0, 2));
  // No compressed family is offered, so these are decoded on the CPU, but the data is shorter than the
  // blocks of the size.
  EXPECT_FALSE(texture.initFromMipmaps(&level, 1, PixelFormat::S3TC_DXT5, 16, 16));
  // PVRTC4 at 32 x 32 needs 32 * 32 / 2 = 512 bytes, and DXT5 at 16 x 16 needs 16 blocks of 16
  // bytes, 256; both exceed the 64 bytes given.
  EXPECT_FALSE(texture.initFromMipmaps(&level, 1, PixelFormat::PVRTC4, 32, 32));
  // Fewer bytes than 5 x 4 RGBA pixels: GL would read past the block.
  EXPECT_FALSE(texture.initFromData(data.data(), data.size(), PixelFormat::RGBA8888, 5, 4, Size()));
  // Every refusal comes before any image upload call, and the texture is left without a GL name.
  EXPECT_EQ(recording_.count("glTexImage2D"), 0u);
  EXPECT_EQ(recording_.count("glCompressedTexImage2D"), 0u);
  EXPECT_EQ(texture.getName(), 0u);
}

TEST_F(Texture2DRecordingTest, ASecondUploadDeletesTheFirstName) {
  // The table's deleteTextures is replaced so that the recorded call carries the deleted name,
  // which lets the test check which name went.
  recording_.table().deleteTextures = [](GLsizei n, const GLuint* names) {
    RecordingGL::current()->record(RecordingGL::call("glDeleteTextures", n, names[0]));
  };
  Bytes data(16);
  Texture2D* texture = new Texture2D;
  ASSERT_TRUE(texture->initFromData(data.data(), data.size(), PixelFormat::RGBA8888, 2, 2, Size()));
  GLuint first = texture->getName();
  ASSERT_TRUE(texture->initFromData(data.data(), data.size(), PixelFormat::RGBA8888, 2, 2, Size()));
  EXPECT_NE(texture->getName(), first);
  EXPECT_EQ(recording_.count(RecordingGL::call("glDeleteTextures", 1, first)), 1u);
  GLuint second = texture->getName();
  // Made with new, the texture is deleted through its reference count, and its second name goes
  // with it.
  texture->release();
  EXPECT_EQ(recording_.count(RecordingGL::call("glDeleteTextures", 1, second)), 1u);
}

// With content scale 2, the 200 x 100 pixel texture is 100 x 50 in points; the Size(7, 7) argument
// shows in neither size. The description gives the pixel dimensions and texture coordinates of
// 1.00.
TEST_F(Texture2DRecordingTest, SizesAndDescription) {
  RenderHooks hooks;
  hooks.contentScaleFactor = [] { return 2.0f; };
  ScopedRenderHooks scope(hooks);
  Bytes data(200 * 100);
  Texture2D texture;
  ASSERT_TRUE(texture.initFromData(data.data(), data.size(), PixelFormat::A8, 200, 100, Size(7, 7)));
  EXPECT_EQ(texture.getContentSizeInPixels().width, 200.0f);
  EXPECT_TRUE(texture.getContentSize().equals(Size(100, 50)));
  EXPECT_EQ(texture.getDescription(), "<Texture2D | Name = " + std::to_string(texture.getName()) +
                                          " | Dimensions = 200 x 100 | Coordinates = (1.00, 1.00)>");
}

// After the upload, anti-aliased filtering is already on, so asking for it again sends no call;
// switching to aliased sets both the min and the mag filter to GL_NEAREST.
TEST_F(Texture2DRecordingTest, FilterSwitchesReachTheTextureOnlyWhenTheyChange) {
  Bytes data(16);
  Texture2D texture;
  ASSERT_TRUE(texture.initFromData(data.data(), data.size(), PixelFormat::RGBA8888, 2, 2, Size()));
  recording_.clear();
  texture.setAntiAliasTexParameters();  // already on
  EXPECT_TRUE(recording_.calls().empty());
  texture.setAliasTexParameters();
  EXPECT_EQ(recording_.count(
                RecordingGL::call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST)),
            1u);
  EXPECT_EQ(recording_.count(
                RecordingGL::call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST)),
            1u);
}

// ---------- upload and draw back on the GL ----------

class Texture2DGLTest : public test::GLFixture {
 protected:
  static bool hasExtension(const char* name) { return ioskit::gl::GLExtensions::current().has(name); }
};

struct FormatCase {
  const char* name;
  PixelFormat format;
  Bytes pixels;                   // 2 x 2, first row is the bottom one
  std::vector<test::RGBA> drawn;  // (0,0), (1,0), (0,1), (1,1)
  const char* extension;          // needed by the format, or null
};

class Texture2DFormatTest : public Texture2DGLTest, public ::testing::WithParamInterface<FormatCase> {};

// Cases needing an extension the GL lacks are skipped. S3TC is claimed supported, so DXT1 reaches
// the GL compressed instead of being decoded on the CPU.
TEST_P(Texture2DFormatTest, UploadsAndDrawsBack) {
  const FormatCase& c = GetParam();
  if (c.extension && !hasExtension(c.extension)) GTEST_SKIP() << c.extension << " not offered";
  RenderHooks hooks;
  hooks.supportsS3TC = [] { return true; };
  ScopedRenderHooks scope(hooks);
  // A 2 x 2 target and nearest filtering put each texel on exactly one pixel, so no neighbour
  // blends in.
  resizeTarget(2, 2);
  Texture2D texture;
  texture.setAliasTexParameters();
  ASSERT_TRUE(texture.initFromData(c.pixels.data(), c.pixels.size(), c.format, 2, 2, Size()));
  test::drawTextureFullScreen(texture.getName());
  // Worked RGB565 texel: 0x8410 is r 16, g 32, b 16; 5-bit 16 widens to 16 << 3 | 16 >> 2 = 132,
  // and 6-bit 32 widens to 32 << 2 | 32 >> 4 = 130. RGBA4444 0x1234 gives 17, 34, 51, 68.
  EXPECT_TRUE(pixelNear(0, 0, c.drawn[0]));
  EXPECT_TRUE(pixelNear(1, 0, c.drawn[1]));
  EXPECT_TRUE(pixelNear(0, 1, c.drawn[2]));
  EXPECT_TRUE(pixelNear(1, 1, c.drawn[3]));
}

// 16-bit texels expand by replicating their top bits: 5 bits v -> v << 3 | v >> 2, 4 bits v -> v * 17.
INSTANTIATE_TEST_SUITE_P(
    Texture2D, Texture2DFormatTest,
    ::testing::Values(
        FormatCase{"RGBA8888",
                   PixelFormat::RGBA8888,
                   {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 10, 20, 30, 40},
                   {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}, {10, 20, 30, 40}},
                   nullptr},
        FormatCase{"BGRA8888",
                   PixelFormat::BGRA8888,
                   {0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 255, 30, 20, 10, 40},
                   {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}, {10, 20, 30, 40}},
                   "GL_EXT_texture_format_BGRA8888"},
        // 6 bytes a row: the rows are only read right with an unpack alignment of 2 or less.
        FormatCase{"RGB888",
                   PixelFormat::RGB888,
                   {255, 0, 0, 0, 255, 0, 0, 0, 255, 50, 60, 70},
                   {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {50, 60, 70, 255}},
                   nullptr},
        FormatCase{"RGB565", PixelFormat::RGB565, u16({0xF800, 0x07E0, 0x001F, 0x8410}),
                   std::vector<test::RGBA>{
                       {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {132, 130, 132, 255}},
                   nullptr},
        FormatCase{
            "RGBA4444", PixelFormat::RGBA4444, u16({0xF00F, 0x0F08, 0x00F0, 0x1234}),
            std::vector<test::RGBA>{{255, 0, 0, 255}, {0, 255, 0, 136}, {0, 0, 255, 0}, {17, 34, 51, 68}},
            nullptr},
        FormatCase{
            "RGB5A1", PixelFormat::RGB5A1, u16({0xF801, 0x07C0, 0x003F, 0x8420}),
            std::vector<test::RGBA>{{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 255}, {132, 132, 132, 0}},
            nullptr},
        // Rows of 2 bytes: alignment 2.
        FormatCase{"A8",
                   PixelFormat::A8,
                   {0, 85, 170, 255},
                   {{0, 0, 0, 0}, {0, 0, 0, 85}, {0, 0, 0, 170}, {0, 0, 0, 255}},
                   nullptr},
        FormatCase{"I8",
                   PixelFormat::I8,
                   {0, 85, 170, 255},
                   {{0, 0, 0, 255}, {85, 85, 85, 255}, {170, 170, 170, 255}, {255, 255, 255, 255}},
                   nullptr},
        FormatCase{"AI88",
                   PixelFormat::AI88,
                   {10, 20, 30, 40, 50, 60, 70, 80},
                   {{10, 10, 10, 20}, {30, 30, 30, 40}, {50, 50, 50, 60}, {70, 70, 70, 80}},
                   nullptr},
        // One DXT1 block (4 x 4 texels, of which the 2 x 2 corner is used): colour 0 red, colour 1 blue,
        // texel indices 0 / 1 picking them per column.
        FormatCase{"S3TC_DXT1",
                   PixelFormat::S3TC_DXT1,
                   {0x00, 0xF8, 0x1F, 0x00, 0x44, 0x44, 0x44, 0x44},
                   {{255, 0, 0, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}},
                   "GL_EXT_texture_compression_dxt1"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// S3TC is left unclaimed, so the texture decodes the DXT1 block itself and uploads RGBA8888.
TEST_F(Texture2DGLTest, CompressedDataTheGLCannotTakeIsDecodedOnTheCPU) {
  resizeTarget(2, 2);
  // The DXT1 block of the format table, with S3TC reported missing (the default hooks).
  const Bytes block = {0x00, 0xF8, 0x1F, 0x00, 0x44, 0x44, 0x44, 0x44};
  Texture2D texture;
  texture.setAliasTexParameters();
  ASSERT_TRUE(texture.initFromData(block.data(), block.size(), PixelFormat::S3TC_DXT1, 2, 2, Size()));
  EXPECT_EQ(texture.getPixelFormat(), PixelFormat::RGBA8888);
  test::drawTextureFullScreen(texture.getName());
  // The CPU decoder widens 5-bit channels by a plain shift (31 -> 248), the GPU by replication (255).
  EXPECT_TRUE(pixelNear(0, 0, {255, 0, 0, 255}, 8));
  // Texel (1, 1) lies in column 1, which picks colour 1, blue; the tolerance of 8 covers the
  // decoder's 248 against 255.
  EXPECT_TRUE(pixelNear(1, 1, {0, 0, 255, 255}, 8));
}

// Images whose format the texture converts on upload go to the GL a strip of rows at a time. The fixture is
// 5 x 7 (odd rows: 15 bytes of RGB, 5 of grey) so that strips end mid-image and rows need their own
// alignment; every texel must land where a whole-image upload would have put it.
struct StripCase {
  const char* name;
  int channels;        // of the source image: 1 grey (I8), 3 RGB888, 4 RGBA8888
  PixelFormat wanted;  // the format the texture is made in
  // The converted rows set the strip height. RGBA8888 rows of 5 texels are 20 bytes, so 40 gives
  // strips of two rows and 60 strips of three. RGBA4444 rows are 10 bytes, so 20 gives two rows. A
  // budget of 1 byte, under one row, still moves a row at a time.
  size_t stripBytes;   // scratch for the conversion
  int tolerance;       // 4-bit channels come back as v * 17
};

// The strip budget is static and outlives the texture, so it is put back to 64 * 1024 bytes after
// each case.
class Texture2DStripTest : public Texture2DGLTest, public ::testing::WithParamInterface<StripCase> {
 protected:
  void TearDown() override {
    Texture2D::setConversionStripBytes(64 * 1024);
    Texture2DGLTest::TearDown();
  }
};

// An uncompressed TGA (top row first) of the given channels; the reader hands grey as I8, colour as RGB888.
Bytes makeTga(int width, int height, int channels, const Bytes& pixelsTopFirst) {
  // The 18-byte header follows the TGA layout: image type 3 for uncompressed grey or 2 for
  // uncompressed colour, then width and height as their low bytes only (so both must be under
  // 256), then bits per pixel. The descriptor's 0x20 bit puts the first row at the top, and 8
  // alpha bits are added for four channels.
  Bytes out(18, 0);
  out[2] = channels == 1 ? 3 : 2;
  out[12] = static_cast<uint8_t>(width);
  out[14] = static_cast<uint8_t>(height);
  out[16] = static_cast<uint8_t>(channels * 8);
  out[17] = static_cast<uint8_t>(0x20 | (channels == 4 ? 8 : 0));
  // Grey pixels are copied as they are; colour pixels have their first three channels reversed,
  // with alpha kept last.
  for (size_t i = 0; i < pixelsTopFirst.size(); i += static_cast<size_t>(channels)) {
    if (channels == 1) {
      out.push_back(pixelsTopFirst[i]);
      continue;
    }
    out.push_back(pixelsTopFirst[i + 2]);  // stored as BGR(A)
    out.push_back(pixelsTopFirst[i + 1]);
    out.push_back(pixelsTopFirst[i]);
    if (channels == 4) out.push_back(pixelsTopFirst[i + 3]);
  }
  return out;
}

TEST_P(Texture2DStripTest, ConvertedImagesLandTexelForTexel) {
  const StripCase& c = GetParam();
  constexpr int kW = 5, kH = 7;
  // Channel values i * 7 + ch * 61 + 3, taken mod 256, differ from texel to texel and from channel
  // to channel, so a row landing a strip off or a swapped channel changes the picture.
  Bytes source;
  for (int i = 0; i < kW * kH; ++i)
    for (int ch = 0; ch < c.channels; ++ch) source.push_back(static_cast<uint8_t>(i * 7 + ch * 61 + 3));
  Image* image = new Image();
  const Bytes tga = makeTga(kW, kH, c.channels, source);
  ASSERT_TRUE(image->initWithImageData(tga.data(), static_cast<int64_t>(tga.size())));
  const int inSize = c.channels;
  // What the image holds in memory, row 0 first: row r is drawn at GL row r below.
  const Bytes decoded(image->getPixelData(), image->getPixelData() + image->getPixelDataLength());
  // The reader keeps one byte a texel for grey and three or four for colour, so the decoded data
  // is exactly 5 * 7 * channels bytes.
  ASSERT_EQ(decoded.size(), static_cast<size_t>(kW * kH * inSize));

  RenderHooks hooks;
  hooks.maxTextureSize = [] { return 64; };
  ScopedRenderHooks scope(hooks);
  Texture2D::setConversionStripBytes(c.stripBytes);
  resizeTarget(kW, kH);
  Texture2D texture;
  texture.setAliasTexParameters();
  ASSERT_TRUE(texture.initFromImageWithFormat(image, c.wanted));
  image->release();
  EXPECT_EQ(texture.getPixelFormat(), c.wanted);
  test::drawTextureFullScreen(texture.getName());
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint8_t* p = &decoded[static_cast<size_t>((y * kW + x) * inSize)];
      // Grey expands to equal RGB with alpha 255, and colour without alpha gets 255. The tolerance
      // of 17 covers RGBA4444, where each channel comes back as its high nibble times 17.
      test::RGBA expected = inSize == 1 ? test::RGBA{p[0], p[0], p[0], 255}
                                        : test::RGBA{p[0], p[1], p[2], inSize == 4 ? p[3] : uint8_t{255}};
      EXPECT_TRUE(pixelNear(x, y, expected, c.tolerance)) << "texel " << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texture2D, Texture2DStripTest,
    ::testing::Values(StripCase{"RGB_in_strips_of_two_rows", 3, PixelFormat::RGBA8888, 40, 0},
                      StripCase{"RGB_a_row_at_a_time", 3, PixelFormat::RGBA8888, 1, 0},
                      StripCase{"RGB_in_one_strip", 3, PixelFormat::RGBA8888, 64 * 1024, 0},
                      StripCase{"grey_in_strips_of_three_rows", 1, PixelFormat::RGBA8888, 60, 0},
                      StripCase{"RGBA_to_16_bits_in_strips", 4, PixelFormat::RGBA4444, 20, 17}),
    [](const ::testing::TestParamInfo<StripCase>& info) { return std::string(info.param.name); });

// A program set before the upload is replaced by the built-in position-texture program when the
// data goes up; one set after the upload is kept.
TEST_F(Texture2DGLTest, AnUploadedTextureDrawsWithTheBuiltInTexturedProgram) {
  Bytes data(16, 255);
  Texture2D texture;
  EXPECT_EQ(texture.getGLProgram(), nullptr);
  GLProgram* custom = GLProgramCache::getInstance()->getProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
  texture.setGLProgram(custom);
  ASSERT_TRUE(texture.initFromData(data.data(), data.size(), PixelFormat::RGBA8888, 2, 2, Size()));
  GLProgram* textured = GLProgramCache::getInstance()->getProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE);
  ASSERT_NE(textured, nullptr);
  EXPECT_EQ(texture.getGLProgram(), textured);
  // A program set after the upload stays.
  texture.setGLProgram(custom);
  EXPECT_EQ(texture.getGLProgram(), custom);
}

// An error left pending before the upload is not taken as a failure of the upload itself.
TEST_F(Texture2DGLTest, StaleErrorsDoNotFailAnUpload) {
  glBindTexture(0x1234, 0);  // leaves GL_INVALID_ENUM pending
  Bytes data(16, 255);
  Texture2D texture;
  EXPECT_TRUE(texture.initFromData(data.data(), data.size(), PixelFormat::RGBA8888, 2, 2, Size()));
  EXPECT_NE(texture.getName(), 0u);
}

// Skipped where the GL really takes PVRTC. Otherwise the compressed upload raises a GL error and
// init returns false; the error has been read off, leaving glGetError clean.
TEST_F(Texture2DGLTest, AGLErrorFailsTheUpload) {
  if (hasExtension("GL_IMG_texture_compression_pvrtc")) GTEST_SKIP() << "this GL takes PVRTC";
  // Claim PVRTC support that the GL does not have: the upload is refused by GL and reported as failed.
  RenderHooks hooks;
  hooks.supportsPVRTC = [] { return true; };
  ScopedRenderHooks scope(hooks);
  Bytes data(32);
  Texture2D texture;
  EXPECT_FALSE(texture.initFromData(data.data(), data.size(), PixelFormat::PVRTC4, 8, 8, Size()));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The RGB888 upload has 12-byte rows (alignment 4), and the RGBA8888 upload after it sets 8. The 3
// x 2 RGB888 patch has 9-byte rows; read with alignment 8, its second row would start at byte 16
// instead of 9. Patch row 0 puts red, green and blue at x 1 to 3, and row 1 puts (9, 9, 9), (200,
// 100, 50) and (1, 2, 3); x 0 stays black.
TEST_F(Texture2DGLTest, UpdateSetsTheAlignmentOfItsOwnRows) {
  resizeTarget(4, 2);
  // A 4-pixel RGBA8888 upload leaves alignment 8 behind; the 3-pixel RGB888 update has 9-byte rows.
  Bytes black(4 * 2 * 3, 0);
  Texture2D texture;
  texture.setAliasTexParameters();
  ASSERT_TRUE(texture.initFromData(black.data(), black.size(), PixelFormat::RGB888, 4, 2, Size()));
  Bytes rgba(4 * 2 * 4, 0);
  Texture2D other;
  ASSERT_TRUE(other.initFromData(rgba.data(), rgba.size(), PixelFormat::RGBA8888, 4, 2, Size()));

  const Bytes patch = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 200, 100, 50, 1, 2, 3};
  ASSERT_TRUE(texture.updateWithData(patch.data(), 1, 0, 3, 2));
  test::drawTextureFullScreen(texture.getName());
  EXPECT_TRUE(pixelNear(0, 0, {0, 0, 0, 255}));
  EXPECT_TRUE(pixelNear(1, 0, {255, 0, 0, 255}));
  EXPECT_TRUE(pixelNear(3, 0, {0, 0, 255, 255}));
  EXPECT_TRUE(pixelNear(1, 1, {9, 9, 9, 255}));
  EXPECT_TRUE(pixelNear(3, 1, {1, 2, 3, 255}));
}

// Refused: a texture with no GL name yet, x 3 plus width 2 past the 4-texel width, a negative x,
// and a width of 0. The whole 4 x 4 rectangle is accepted.
TEST_F(Texture2DGLTest, UpdateRefusesRectanglesOutsideTheTexture) {
  Bytes data(16 * 4, 0);
  Texture2D texture;
  EXPECT_FALSE(texture.updateWithData(data.data(), 0, 0, 1, 1));  // no name yet
  ASSERT_TRUE(texture.initFromData(data.data(), data.size(), PixelFormat::RGBA8888, 4, 4, Size()));
  EXPECT_FALSE(texture.updateWithData(data.data(), 3, 0, 2, 1));
  EXPECT_FALSE(texture.updateWithData(data.data(), -1, 0, 1, 1));
  EXPECT_FALSE(texture.updateWithData(data.data(), 0, 0, 0, 1));
  EXPECT_TRUE(texture.updateWithData(data.data(), 0, 0, 4, 4));
}

class Texture2DTextTest : public Texture2DGLTest {
 protected:
  // The default pixel format is static, so it is put back to AUTO for later tests.
  void TearDown() override {
    Texture2D::setDefaultPixelFormat(PixelFormat::AUTO);
    Texture2DGLTest::TearDown();
  }
  static SystemFontDefinition definition() {
    SystemFontDefinition font;
    font.fontName = "Liberation Sans";
    font.fontSize = 12;
    font.alignment = TextHAlignment::Left;
    return font;
  }
};

// With content scale 2 the text is rasterised at twice the font size. It must therefore match,
// pixel for pixel with tolerance 0, a direct rasterisation of the 24-point font with alignment
// code 0x11 (top, left). The result stays RGBA8888 and premultiplied.
TEST_F(Texture2DTextTest, TextIsUploadedAsTheRasteriserDrewIt) {
  RenderHooks hooks;
  hooks.contentScaleFactor = [] { return 2.0f; };
  ScopedRenderHooks scope(hooks);
  SystemFontDefinition font = definition();
  Texture2D texture;
  texture.setAliasTexParameters();
  ASSERT_TRUE(texture.initFromText("Hi", font));
  EXPECT_EQ(texture.getPixelFormat(), PixelFormat::RGBA8888);
  EXPECT_TRUE(texture.hasPremultipliedAlpha());

  // The same text at the scaled size, top-left aligned, straight from the rasteriser.
  SystemFontDefinition scaled = font;
  scaled.fontSize = 24;
  int width = 0, height = 0;
  bool premultiplied = false;
  ByteBuffer pixels = Device::rasterizeText("Hi", scaled, 0x11, width, height, premultiplied);
  ASSERT_FALSE(pixels.isNull());
  ASSERT_EQ(texture.getPixelsWide(), width);
  ASSERT_EQ(texture.getPixelsHigh(), height);

  resizeTarget(width, height);
  test::drawTextureFullScreen(texture.getName());
  ioskit::Bitmap expected(width, height);
  std::memcpy(expected.data(), pixels.getBytes(), static_cast<size_t>(width) * height * 4);
  expected.flipVertically();  // texture row 0 is drawn at the bottom
  EXPECT_TRUE(matches(expected, 0));
}

// With RGBA4444 as the default, the rasterised text is converted to 16 bits a pixel. Empty and
// null strings are refused, and so is a definition whose vertical alignment is cast from 3.
TEST_F(Texture2DTextTest, TextFollowsTheDefaultPixelFormatAndRefusesBadInput) {
  Texture2D::setDefaultPixelFormat(PixelFormat::RGBA4444);
  Texture2D texture;
  ASSERT_TRUE(texture.initFromText("Hi", definition()));
  EXPECT_EQ(texture.getPixelFormat(), PixelFormat::RGBA4444);
  EXPECT_EQ(texture.getBitsPerPixel(), 16u);

  EXPECT_FALSE(texture.initFromText("", definition()));
  EXPECT_FALSE(texture.initFromText(nullptr, definition()));
  SystemFontDefinition bad = definition();
  bad.vertAlignment = static_cast<TextVAlignment>(3);
  EXPECT_FALSE(texture.initFromText("Hi", bad));
}

// Codes put the vertical alignment in the high nibble and the horizontal one in the low nibble:
// top 1, bottom 2, center 3, and left 1, right 2, center 3, so top-left is 0x11. An unknown
// horizontal value falls to 2 (top with 7 gives 0x12), while an unknown vertical value makes the
// whole code -1.
TEST(Texture2DTextAlignment, CodesPackVerticalAboveHorizontal) {
  struct Case {
    TextVAlignment v;
    TextHAlignment h;
    int code;
  };
  for (Case c : {Case{TextVAlignment::Top, TextHAlignment::Left, 0x11},
                 Case{TextVAlignment::Center, TextHAlignment::Center, 0x33},
                 Case{TextVAlignment::Bottom, TextHAlignment::Right, 0x22},
                 Case{TextVAlignment::Top, static_cast<TextHAlignment>(7), 0x12},
                 Case{static_cast<TextVAlignment>(-1), TextHAlignment::Left, -1}}) {
    SystemFontDefinition font;
    font.vertAlignment = c.v;
    font.alignment = c.h;
    EXPECT_EQ(Texture2D::textAlignmentCode(font), c.code)
        << static_cast<int>(c.v) << "/" << static_cast<int>(c.h);
  }
}

}  // namespace
}  // namespace mirelo
