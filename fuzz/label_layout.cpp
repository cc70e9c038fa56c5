// Lays out text through a TrueType label at a font size, outline, effect, alignment and box taken from the
// input, and draws it on the headless GL. Input: byte 0 the font size, byte 1 the effects (bits 0-1 outline
// size, bit 2 glow, bit 3 distance field, bit 4 shadow, bit 5 a second text after a first layout), bytes 2
// and 3 the box width and height (0: none), byte 4 the alignments, then the text; bits 6 and 7 of byte 1 and
// bit 7 of byte 4 all set choose the glyph path below. Besides the sanitizers' checks: every letter laid out
// stands for a character of the text, every valid letter has exactly one quad on its own page, and the
// content size is finite.
//
// Making a font atlas costs milliseconds (a 512 x 512 page in memory and one on the GL), far more than
// laying out a label, so the layout path draws from atlases made once per process, before the first input:
// one for each of its font sizes and outlines, and the distance-field one. An input cannot change them: each
// is filled from the start with every character the path can write (a text byte stands for itself when it
// is printable ASCII, a line feed or a tab, else for one of kSpecials), so an input lays out exactly as it
// would in a process of its own. The glyph path packs arbitrary characters (the text as UTF-8, as it
// stands) into pages, in the game's other font, at any size from 1 to 96, plain, outlined or as a distance
// field (no glow, no alignment): its one atlas is made for the input and freed after it, so the packing
// starts from empty pages there too. It costs about fifteen times a layout, hence the three bits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "bench/OffscreenDirector.h"
#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/TextUtils.h"
#include "mirelo/render/TextureAtlas.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/text/FontAtlas.h"
#include "mirelo/text/FontAtlasRegistry.h"
#include "mirelo/text/FontFreeType.h"
#include "mirelo/text/Label.h"

using namespace mirelo;

// fontconfig and the GL driver keep their state to the end of the process; that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libEGL_mesa\nleak:libgallium\nleak:libLLVM\nleak:libglapi\n";
}

namespace {

constexpr const char* kLayoutFont = "fonts/AvenirNextCondensed-Medium.ttf";
constexpr const char* kGlyphFont = "fonts/Gloucester-mt-extra-condensed.ttf";

// The font sizes of the layout path: small, odd and large glyphs against every box, few enough that the
// atlases of all of them are made once.
constexpr int kLayoutSizes[] = {1, 2, 3, 4, 6, 8, 11, 14, 18, 22, 27, 33, 40, 52, 70, 96};

// What the other bytes stand for on the layout path: breaks, white space of several kinds, letters beyond
// ASCII, a combining mark, and a CJK character and an emoji (two UTF-16 units) that the font does not have.
constexpr const char* kSpecials[] = {"\n",     "\n",     "\t",     "\r",        "\u00a0", "\u3000",
                                     "\u200b", "\u2028", "\u00e9", "\u0416",    "\u03a9", "\u0301",
                                     "\u00ad", "\u4e2d", "\u3002", "\U0001F600"};

std::string layoutText(const uint8_t* data, size_t size) {
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    if ((b >= 0x20 && b < 0x7F) || b == '\n' || b == '\t') {
      text.push_back(static_cast<char>(b));
    } else {
      text += kSpecials[b % std::size(kSpecials)];
    }
  }
  return text;
}

// Every character the layout path can write, as a label asks its atlas for them.
std::u16string layoutAlphabet() {
  std::string utf8;
  for (char c = 0x20; c < 0x7F; ++c) utf8.push_back(c);
  for (const char* special : kSpecials) utf8 += special;
  std::u16string utf16;
  if (!TextUtils::utf8ToUtf16(utf8, utf16)) return {};
  return utf16;
}

// Makes and fills the atlases of the layout path, each with one registry reference that is kept to the end
// of the process.
bool makeLayoutAtlases() {
  const std::u16string alphabet = layoutAlphabet();
  TtfFontConfig config;
  config.fontFilePath = kLayoutFont;
  auto make = [&](int size, int outline, bool distanceField) {
    config.fontSize = size;
    config.outlineSize = outline;
    config.distanceFieldEnabled = distanceField;
    FontAtlas* atlas = FontAtlasRegistry::getTtfAtlas(config);
    return atlas && atlas->addGlyphsFor(alphabet);
  };
  // Every distance-field label draws from one atlas, whatever its size.
  if (alphabet.empty() || !make(kLayoutSizes[0], 0, true)) return false;
  for (int size : kLayoutSizes) {
    for (int outline = 0; outline <= 3; ++outline) {
      if (!make(size, outline, false)) return false;
    }
  }
  return true;
}

bool setUp() {
  setLogForwarder([](const char*) {});
  static OffscreenDirector offscreen(256, 128);
  static AutoreleasePool pool("label fuzz");
  // The glyph path's font file stays read, so that its atlases, made afresh for each input, do not read it
  // again each time.
  static FontFreeType* glyphFont = FontFreeType::create(kGlyphFont, 12, GlyphSet::DYNAMIC, nullptr, false, 0);
  return offscreen.ready() && glyphFont && makeLayoutAtlases();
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

// The layout path: the label made as the game makes its labels, then given its effects one by one, each
// switching it to another of the atlases made at the start.
Label* layoutLabel(const std::string& text, int fontSize, uint8_t effects, const Size& box, TextHAlignment h,
                   TextVAlignment v) {
  Label* label = Label::createFromFontFile(text, kLayoutFont, static_cast<float>(fontSize), box, h, v);
  if (!label) __builtin_trap();
  if ((effects & 0x08) != 0) {
    TtfFontConfig config = label->getTtfConfig();
    config.distanceFieldEnabled = true;
    label->setTtfConfig(config);
  }
  if ((effects & 0x03) != 0) label->enableOutline(ColorRGBA(255, 0, 0, 255), effects & 0x03);
  if ((effects & 0x04) != 0) label->enableGlow(ColorRGBA(0, 255, 0, 255));
  return label;
}

// The glyph path: the label set straight to its final font, so that one atlas is made for the input (an
// outline takes the place of the distance field, as it does on every label).
Label* glyphLabel(const std::string& text, int fontSize, uint8_t effects, const Size& box) {
  Label* label = Label::create();
  if (!label) __builtin_trap();
  TtfFontConfig config;
  config.fontFilePath = kGlyphFont;
  config.fontSize = fontSize;
  config.distanceFieldEnabled = (effects & 0x08) != 0;
  config.outlineSize = effects & 0x03;
  if (!label->setTtfConfig(config)) __builtin_trap();
  label->setDimensions(box.width, box.height);
  label->setString(text);
  return label;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setUp();
  if (!ready || size < 5) return 0;
  const uint8_t effects = data[1];
  const bool glyphPath = (effects & 0xC0) == 0xC0 && (data[4] & 0x80) != 0;
  const Size box(data[2], data[3]);
  std::string text = glyphPath ? std::string(reinterpret_cast<const char*>(data + 5), size - 5)
                               : layoutText(data + 5, size - 5);
  std::string second;
  if ((effects & 0x20) != 0) {
    const size_t half = text.size() / 2;
    second = text.substr(half);
    text.resize(half);
  }

  Label* label = glyphPath ? glyphLabel(text, data[0] % 96 + 1, effects, box)
                           : layoutLabel(text, kLayoutSizes[data[0] % std::size(kLayoutSizes)], effects, box,
                                         static_cast<TextHAlignment>(data[4] % 3),
                                         static_cast<TextVAlignment>(data[4] / 3 % 3));
  if ((effects & 0x10) != 0) label->enableShadow(ColorRGBA(0, 0, 255, 255), Size(2, -2));

  Scene* scene = Scene::create();
  scene->addChild(label);
  scene->onEnter();
  scene->render(Director::getInstance()->getRenderer());
  check(label);
  if ((effects & 0x20) != 0) {
    label->setString(second);
    // Back to the plain font of the size, on the layout path; the glyph path keeps its one atlas.
    if (!glyphPath) label->disableEffects();
    scene->render(Director::getInstance()->getRenderer());
    check(label);
  }
  scene->onExit();
  scene->cleanup();
  AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
  // The GL driver keeps what was drawn until it draws it; each input's drawing ends with the input.
  glFinish();
  return 0;
}
