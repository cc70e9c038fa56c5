#pragma once

// A font of fixed metrics for layout tests: every letter is 8 x 16 pixels and advances 10, a space advances
// 10 with no image, lines are 20 pixels apart; '#' and '\r' have no letter. Its atlas has one page, a white
// 64 x 64 texture (a GL context must be current).

#include <string>
#include <vector>

#include "mirelo/render/Texture2D.h"
#include "mirelo/text/Font.h"
#include "mirelo/text/FontAtlas.h"

namespace mirelo::test {

class GridFont : public Font {
 public:
  static constexpr float kLineHeight = 20;
  static constexpr int kAdvance = 10;
  static constexpr float kGlyphWidth = 8;

  // A new atlas for a new grid font (one reference each, held by the caller and the atlas).
  static FontAtlas* makeAtlas() {
    auto* font = new GridFont();
    FontAtlas* atlas = font->createFontAtlas();
    font->release();
    return atlas;
  }

  FontAtlas* createFontAtlas() override {
    auto* atlas = new FontAtlas(this);
    atlas->setLineHeight(kLineHeight);
    const std::u16string letters = u" abcdefghijklmnopqrstuvwxyz0123456789.,$";
    for (char16_t c : letters) {
      LetterDefinition definition;
      definition.character = c;
      definition.valid = true;
      definition.xAdvance = kAdvance;
      if (c != u' ') {
        definition.width = kGlyphWidth;
        definition.height = 16;
      }
      atlas->addLetter(definition);
    }
    std::vector<unsigned char> white(64 * 64 * 4, 255);
    auto* texture = new Texture2D();
    texture->initFromData(white.data(), white.size(), PixelFormat::RGBA8888, 64, 64, Size(64, 64));
    atlas->addPageTexture(texture, 0);
    texture->release();
    return atlas;
  }

  void getKerningsForText(const std::u16string& text, std::vector<int32_t>& kernings) const override {
    kernings.assign(text.size(), 0);
  }
};

}  // namespace mirelo::test
