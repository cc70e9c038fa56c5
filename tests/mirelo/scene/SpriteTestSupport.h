#pragma once

// What the sprite and batch-node tests share: a real ES 2.0 context with a director drawing into the test's
// framebuffer at one pixel per point, textures made from pixel functions, and the packed sheet fixture.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/platform/Image.h"
#include "mirelo/render/GLProgramCache.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/Texture2D.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/scene/SpriteFrameCache.h"
#include "tests/support/GLFixture.h"
#include "tests/support/PixelTexture.h"
#include "tests/support/SurfacelessGLView.h"

namespace mirelo::test {

class SpriteGLTest : public GLFixture {
 protected:
  void SetUp() override {
    GLFixture::SetUp();
    Director::destroyInstance();
    ProgramStateCache::destroyInstance();
    GLProgramCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    pool_ = new AutoreleasePool("sprite test");
    resizeTarget(64, 64);
    Director* director = Director::getInstance();
    director->setGLView(SurfacelessGLView::createStretched(64, 64));
    director->setProjection(Director::Projection::_2D);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
  }
  void TearDown() override {
    SpriteFrameCache::destroyInstance();
    delete pool_;
    Director::destroyInstance();
    GLFixture::TearDown();
  }

  // An RGBA8888 texture, rows top first, sampled without filtering.
  static Texture2D* makeTexture(int w, int h, const PixelFunction& colour) {
    return makePixelTexture(w, h, colour);
  }

  // The packer's sheet with its texture, loaded into the sprite-frame cache; returns the texture.
  static Texture2D* loadPackedSheet() {
    const std::string folder = std::string(MIRELO_SOURCE_DIR) + "/tests/mirelo/scene/fixtures/";
    ByteBuffer bytes = FileUtils::getInstance()->readBinaryFile(folder + "packed.png");
    auto* image = new Image();
    EXPECT_TRUE(image->initWithImageData(bytes.getBytes(), bytes.getSize()));
    EXPECT_EQ(image->getRenderPixelFormat(), PixelFormat::RGBA8888);
    auto* texture = new Texture2D();
    EXPECT_TRUE(texture->initFromData(
        image->getPixelData(), static_cast<size_t>(image->getPixelDataLength()), PixelFormat::RGBA8888,
        image->getWidth(), image->getHeight(),
        Size(static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight()))));
    image->release();
    texture->setAliasTexParameters();
    texture->autorelease();
    SpriteFrameCache::getInstance()->addFramesFromDictionary(
        FileUtils::getInstance()->readPlistDictionary(folder + "packed.plist"), texture);
    return texture;
  }

  // The source images the packer was given (see fixtures/make-packed.js), untrimmed and unturned.
  static Texture2D* sourceImage(const std::string& name) {
    if (name == "box.png") return makeTexture(8, 8, [](int, int) { return 0xff0000ffu; });
    if (name == "trim.png") {
      return makeTexture(
          12, 10, [](int x, int y) { return (x >= 2 && x < 6 && y >= 1 && y < 7) ? 0x00ff00ffu : 0u; });
    }
    if (name == "tall.png")
      return makeTexture(4, 30, [](int, int y) { return y < 15 ? 0x0000ffffu : 0xffff00ffu; });
    return makeTexture(30, 3, [](int, int) { return 0xff00ffffu; });  // wide.png
  }

  // Clears to opaque grey, renders the scene once and reads the picture back.
  ioskit::Bitmap render(Scene* scene) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
    glClearColor(0.25f, 0.25f, 0.25f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    scene->onEnter();
    scene->render(Director::getInstance()->getRenderer());
    scene->onExit();
    scene->cleanup();
    return readPixels();
  }

  // How many pixels differ from the clear colour.
  static int coloured(const ioskit::Bitmap& picture) {
    int count = 0;
    const uint8_t* p = picture.data();
    for (int i = 0; i < picture.width() * picture.height(); ++i, p += 4) {
      if (p[0] > 70 || p[1] > 70 || p[2] > 70 || p[0] < 60 || p[1] < 60 || p[2] < 60) ++count;
    }
    return count;
  }

  AutoreleasePool* pool_ = nullptr;
};

}  // namespace mirelo::test
