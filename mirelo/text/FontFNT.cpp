/*
 * Creates bitmap fonts from cached .fnt configurations and builds their atlases from the
 * configuration's character definitions and its glyph image. create checks that the image can be
 * loaded before it makes the font. createFontAtlas fetches the image again through the texture
 * cache and makes it page 0. Rectangles and the image offset are kept in points by dividing file
 * pixels by the content scale, while offsets and advances are used as the file gives them. Kerning
 * comes from the configuration's pair table.
 */
#include "mirelo/text/FontFNT.h"

#include <new>

#include "mirelo/foundation/Log.h"
#include "mirelo/render/Texture2D.h"
#include "mirelo/render/TextureCache.h"
#include "mirelo/scene/Director.h"
#include "mirelo/text/BMFontConfiguration.h"
#include "mirelo/text/FontAtlas.h"

namespace mirelo {

namespace {

Texture2D* glyphImage(const BMFontConfiguration* configuration) {
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(configuration->getAtlasName());
  if (!texture) {
    logMessage("Bitmap font: cannot load its image \"%s\"", configuration->getAtlasName().c_str());
  }
  return texture;
}

}  // namespace

FontFNT* FontFNT::create(const std::string& fntFilePath, const Vec2& imageOffset) {
  BMFontConfiguration* configuration = BMFontConfiguration::getOrLoad(fntFilePath);
  // The image is fetched here only as a check, so no font is made for a file whose image fails to
  // load.
  if (!configuration || !glyphImage(configuration)) return nullptr;
  const float scale = Director::getInstance()->getContentScaleFactor();
  // The offset goes from pixels to points: (10, 4) at scale 2 is stored as (5, 2), the unit of the
  // scaled rectangles it is later added to.
  auto* font = new (std::nothrow) FontFNT(configuration, Vec2(imageOffset.x / scale, imageOffset.y / scale));
  if (font) font->autorelease();
  return font;
}

void FontFNT::purgeConfigCache() {
  BMFontConfiguration::purgeCache();
}

FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : configuration_(configuration), imageOffset_(imageOffset) {
  configuration_->retain();
}

FontFNT::~FontFNT() {
  configuration_->release();
}

FontAtlas* FontFNT::createFontAtlas() {
  // Both checks run before any atlas exists, so this path allocates nothing.
  if (configuration_->getCharacterSet()->empty() || configuration_->getCommonHeight() == 0) {
    logMessage("Bitmap font \"%s\" defines no characters or no line height",
               configuration_->getAtlasName().c_str());
    return nullptr;
  }
  // The texture is looked up again rather than kept from create; the font holds only the
  // configuration.
  Texture2D* texture = glyphImage(configuration_);
  if (!texture) return nullptr;

  auto* atlas = new FontAtlas(this);
  // The common height is used unscaled, as the pixel line height.
  atlas->setLineHeight(static_cast<float>(configuration_->getCommonHeight()));
  const float scale = Director::getInstance()->getContentScaleFactor();
  for (const BMFontCharDefinition& definition : configuration_->getDefinitions()) {
    // Labels look letters up by UTF-16 code unit: an id beyond them would only take over the definition of
    // the character its low 16 bits name.
    if (definition.charID > 0xffff) continue;
    LetterDefinition letter;
    letter.character = static_cast<char16_t>(definition.charID);
    // An x of 20 pixels at scale 2 becomes 10 points, and then the offset, already in points, is
    // added.
    letter.u = definition.rect.origin.x / scale + imageOffset_.x;
    letter.v = definition.rect.origin.y / scale + imageOffset_.y;
    letter.width = definition.rect.size.width / scale;
    letter.height = definition.rect.size.height / scale;
    // Offsets and the advance stay in file pixels, unlike the rectangle.
    letter.offsetX = definition.xOffset;
    letter.offsetY = definition.yOffset;
    letter.page = 0;
    letter.valid = true;
    letter.xAdvance = definition.xAdvance;
    atlas->addLetter(letter);
  }
  atlas->addPageTexture(texture, 0);
  return atlas;
}

void FontFNT::getKerningsForText(const std::u16string& text, std::vector<int32_t>& kernings) const {
  kerningsForPairs(
      text, configuration_->hasKernings(),
      [this](char16_t first, char16_t second) { return getHorizontalKerning(first, second); }, kernings);
}

int FontFNT::getHorizontalKerning(char16_t first, char16_t second) const {
  return configuration_->getKerning(first, second);
}

}  // namespace mirelo
