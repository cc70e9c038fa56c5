// Lays out arbitrary text through a TrueType label in the game's own font, at a font size, outline, effect,
// alignment and box taken from the input, and draws it on the headless GL. Input: byte 0 the font size
// (1 to 96), byte 1 the effects (bits 0-1 outline size, bit 2 glow, bit 3 distance field, bit 4 shadow,
// bit 5 a second text after a first layout), bytes 2 and 3 the box width and height (0: none), byte 4 the
// alignments, then the text. Besides the sanitizers' checks: every letter laid out stands for a character
// of the text, every valid letter has exactly one quad on its own page, and the content size is finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "bench/OffscreenDirector.h"
#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/render/TextureAtlas.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/text/Label.h"

using namespace mirelo;

// fontconfig and the GL driver keep their state to the end of the process; that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libEGL_mesa\nleak:libgallium\nleak:libLLVM\nleak:libglapi\n";
}

namespace {

bool setUp() {
  setLogForwarder([](const char*) {});
  static OffscreenDirector offscreen(256, 128);
  static AutoreleasePool pool("label fuzz");
  return offscreen.ready();
}

void check(const Label* label) {
  const Size& size = label->getContentSize();
  if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width < 0 || size.height < 0) {
    __builtin_trap();
  }
  if (static_cast<size_t>(label->getLetterCount()) > label->getUtf16String().size()) __builtin_trap();
  int64_t valid = 0;
  for (int i = 0; i < label->getLetterCount(); ++i) {
    const LetterDefinition& definition = label->getLetters()[static_cast<size_t>(i)].definition;
    if (!definition.valid) continue;
    ++valid;
    if (definition.page < 0 || static_cast<size_t>(definition.page) >= label->getPageBatchNodes().size()) {
      __builtin_trap();
    }
  }
  int64_t quads = 0;
  for (const SpriteBatchNode* page : label->getPageBatchNodes()) {
    if (page->getTextureAtlas()) quads += page->getTextureAtlas()->getTotalQuads();
  }
  if (quads != valid) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setUp();
  if (!ready || size < 5) return 0;
  const float fontSize = static_cast<float>(data[0] % 96 + 1);
  const uint8_t effects = data[1];
  const Size box(data[2], data[3]);
  const auto h = static_cast<TextHAlignment>(data[4] % 3);
  const auto v = static_cast<TextVAlignment>(data[4] / 3 % 3);
  std::string text(reinterpret_cast<const char*>(data + 5), size - 5);
  std::string second;
  if ((effects & 0x20) != 0) {
    const size_t half = text.size() / 2;
    second = text.substr(half);
    text.resize(half);
  }

  Label* label = Label::createFromFontFile(text, "fonts/AvenirNextCondensed-Medium.ttf", fontSize, box, h, v);
  if (!label) __builtin_trap();
  if ((effects & 0x08) != 0) {
    TtfFontConfig config = label->getTtfConfig();
    config.distanceFieldEnabled = true;
    label->setTtfConfig(config);
  }
  if ((effects & 0x03) != 0) label->enableOutline(ColorRGBA(255, 0, 0, 255), effects & 0x03);
  if ((effects & 0x04) != 0) label->enableGlow(ColorRGBA(0, 255, 0, 255));
  if ((effects & 0x10) != 0) label->enableShadow(ColorRGBA(0, 0, 255, 255), Size(2, -2));

  Scene* scene = Scene::create();
  scene->addChild(label);
  scene->onEnter();
  scene->render(Director::getInstance()->getRenderer());
  check(label);
  if ((effects & 0x20) != 0) {
    label->setString(second);
    label->disableEffects();
    scene->render(Director::getInstance()->getRenderer());
    check(label);
  }
  scene->onExit();
  scene->cleanup();
  AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
  return 0;
}
