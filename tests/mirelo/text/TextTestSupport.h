#pragma once

// What the text tests share: a real ES 2.0 context with a director drawing into the test's framebuffer at
// one pixel per point, the game's bundled fonts, and a way to draw one node and read the picture back.

#include "ioskit/Bitmap.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Scene.h"
#include "tests/mirelo/scene/SpriteTestSupport.h"
#include "tests/support/SurfacelessGLView.h"

namespace mirelo::test {

// The game's fonts, by the names the game asks for.
inline const char* const kGameFont = "fonts/AvenirNextCondensed-Medium.ttf";
// A font with a kerning table (the game's own fonts kern through tables FreeType does not read), from a
// package the project installs.
inline const char* const kKerningFont = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

// The director's content scale factor is fixed at 1 in the engine; tests reach other values through this.
struct DirectorScale : Director {
  static void set(float scale) { Director::getInstance()->*(&DirectorScale::contentScaleFactor_) = scale; }
};

// The sprite tests' set-up (a fresh director, program caches and autorelease pool per test) on a target of
// 160 x 64 unless a test asks for another.
class TextGLTest : public SpriteGLTest {
 protected:
  void SetUp() override {
    SpriteGLTest::SetUp();
    useTarget(160, 64);
  }

  // A target of this size with a director whose design resolution matches it.
  void useTarget(int width, int height) {
    resizeTarget(width, height);
    Director* director = Director::getInstance();
    director->setGLView(
        SurfacelessGLView::createStretched(static_cast<float>(width), static_cast<float>(height)));
    director->setProjection(Director::Projection::_2D);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
  }

  // Clears to opaque black, draws the node as the only child of a scene, and reads the picture back.
  ioskit::Bitmap render(Node* node) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Scene* scene = Scene::create();
    scene->addChild(node);
    scene->onEnter();
    scene->render(Director::getInstance()->getRenderer());
    scene->onExit();
    scene->removeChild(node, false);
    // Blending also writes a by-product into the target's alpha; the picture is its colour.
    ioskit::Bitmap picture = readPixels();
    for (int i = 0; i < picture.width() * picture.height(); ++i) picture.data()[i * 4 + 3] = 255;
    return picture;
  }
};

}  // namespace mirelo::test
