#pragma once

// What the bitmap-font and char-map tests share: log capture, a writer of binary .fnt files so that a test
// states its blocks instead of a hex dump, and a GL fixture with a director drawing into the test's
// framebuffer at one pixel per point.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/platform/Image.h"
#include "mirelo/render/GLProgramCache.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/Texture2D.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Scene.h"
#include "tests/support/GLFixture.h"
#include "tests/support/SurfacelessGLView.h"

namespace mirelo::test {

// Collects log lines while alive.
class FontLog {
 public:
  FontLog() {
    lines().clear();
    setLogForwarder([](const char* line) { lines().push_back(line); });
  }
  ~FontLog() { setLogForwarder(nullptr); }
  FontLog(const FontLog&) = delete;
  FontLog& operator=(const FontLog&) = delete;

  static std::vector<std::string>& lines() {
    static std::vector<std::string> captured;
    return captured;
  }
  bool contains(const std::string& text) const {
    for (const auto& line : lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

// Builds a binary .fnt: "BMF", version 3, then the blocks added, each as type, 32-bit size and bytes.
class BinaryFnt {
 public:
  BinaryFnt() : bytes_{'B', 'M', 'F', 3} {}

  BinaryFnt& block(uint8_t type, const std::vector<uint8_t>& body) {
    bytes_.push_back(type);
    put32(static_cast<uint32_t>(body.size()));
    bytes_.insert(bytes_.end(), body.begin(), body.end());
    return *this;
  }
  // An info block of 14 bytes holding only the padding (up, right, down, left at 7..10).
  BinaryFnt& info(uint8_t up, uint8_t right, uint8_t down, uint8_t left) {
    std::vector<uint8_t> body(14, 0);
    body[7] = up;
    body[8] = right;
    body[9] = down;
    body[10] = left;
    return block(1, body);
  }
  BinaryFnt& common(uint16_t lineHeight) {
    std::vector<uint8_t> body(15, 0);
    body[0] = static_cast<uint8_t>(lineHeight);
    body[1] = static_cast<uint8_t>(lineHeight >> 8);
    return block(2, body);
  }
  BinaryFnt& page(const std::string& name) {
    std::vector<uint8_t> body(name.begin(), name.end());
    body.push_back(0);
    return block(3, body);
  }
  struct Char {
    uint32_t id;
    uint16_t x, y, width, height;
    int16_t xOffset, yOffset, xAdvance;
  };
  BinaryFnt& chars(const std::vector<Char>& chars) {
    std::vector<uint8_t> body;
    for (const Char& c : chars) {
      append32(body, c.id);
      for (uint16_t v : {c.x, c.y, c.width, c.height, static_cast<uint16_t>(c.xOffset),
                         static_cast<uint16_t>(c.yOffset), static_cast<uint16_t>(c.xAdvance)})
        append16(body, v);
      body.push_back(0);   // page
      body.push_back(15);  // channel
    }
    return block(4, body);
  }
  struct Kerning {
    uint32_t first, second;
    int16_t amount;
  };
  BinaryFnt& kernings(const std::vector<Kerning>& pairs) {
    std::vector<uint8_t> body;
    for (const Kerning& k : pairs) {
      append32(body, k.first);
      append32(body, k.second);
      append16(body, static_cast<uint16_t>(k.amount));
    }
    return block(5, body);
  }
  // Raw bytes at the end (a truncated header, a lying size).
  BinaryFnt& raw(const std::vector<uint8_t>& tail) {
    bytes_.insert(bytes_.end(), tail.begin(), tail.end());
    return *this;
  }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::string str() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  static void append16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  static void append32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void put32(uint32_t v) { append32(bytes_, v); }

  std::vector<uint8_t> bytes_;
};

// A director with a 2D projection over a target of the given size, one pixel per point.
class BitmapFontGLTest : public GLFixture {
 protected:
  // Pixel colour as 0xRRGGBBAA, rows top first.
  using PixelFunction = std::function<uint32_t(int x, int y)>;

  void SetUp() override { setUpView(64, 64); }
  void TearDown() override {
    delete pool_;
    pool_ = nullptr;
    Director::destroyInstance();
    GLFixture::TearDown();
  }

  void setUpView(int width, int height) {
    GLFixture::SetUp();
    Director::destroyInstance();
    ProgramStateCache::destroyInstance();
    GLProgramCache::destroyInstance();
    pool_ = new AutoreleasePool("bitmap font test");
    resizeTarget(width, height);
    Director* director = Director::getInstance();
    director->setGLView(
        SurfacelessGLView::createStretched(static_cast<float>(width), static_cast<float>(height)));
    director->setProjection(Director::Projection::_2D);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
  }

  // A texture sampled without filtering; premultiplied textures come through an image, as decoded files do.
  static Texture2D* makeTexture(int w, int h, const PixelFunction& colour, bool premultiplied = false) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t c = colour(x, y);
        uint8_t* p = &pixels[static_cast<size_t>((y * w + x) * 4)];
        p[0] = static_cast<uint8_t>(c >> 24);
        p[1] = static_cast<uint8_t>(c >> 16);
        p[2] = static_cast<uint8_t>(c >> 8);
        p[3] = static_cast<uint8_t>(c);
      }
    }
    auto* texture = new Texture2D();
    if (premultiplied) {
      auto* image = new Image();
      image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()), w, h, 8, true);
      texture->initFromImage(image);
      image->release();
    } else {
      texture->initFromData(pixels.data(), pixels.size(), PixelFormat::RGBA8888, w, h,
                            Size(static_cast<float>(w), static_cast<float>(h)));
    }
    texture->setAliasTexParameters();
    texture->autorelease();
    return texture;
  }

  // Clears to transparent black, renders a scene holding the node and reads the picture back.
  ioskit::Bitmap render(Node* node) {
    Scene* scene = Scene::create();
    scene->addChild(node);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    scene->onEnter();
    scene->render(Director::getInstance()->getRenderer());
    scene->onExit();
    node->removeFromParentAndCleanup(false);
    return readPixels();
  }

  AutoreleasePool* pool_ = nullptr;
};

}  // namespace mirelo::test
