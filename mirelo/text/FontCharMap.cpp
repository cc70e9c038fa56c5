/*
 * Builds char-map fonts from a property list, an image file or a texture, and turns one into a
 * finished atlas. The property-list and file paths check the cell sizes, load the image through
 * the texture cache and end in createFromTexture, which alone constructs the font. The font
 * retains its texture for its whole lifetime. createFontAtlas walks the grid row by row, giving
 * cells consecutive UTF-16 codes from the first character and recording each cell's rectangle,
 * then registers the texture as page 0.
 */
#include "mirelo/text/FontCharMap.h"

#include <new>

#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/Value.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/render/Texture2D.h"
#include "mirelo/render/TextureCache.h"
#include "mirelo/scene/Director.h"
#include "mirelo/text/FontAtlas.h"

namespace mirelo {

namespace {

// Cells below a point would divide the texture into nothing (or by zero).
bool usableCells(int itemWidth, int itemHeight, const std::string& source) {
  if (itemWidth >= 1 && itemHeight >= 1) return true;
  logMessage("Char map %s: refused cells of %d x %d", source.c_str(), itemWidth, itemHeight);
  return false;
}

// A missing key reads as 0: usableCells then refuses it as a cell size, and as the first character
// it means code 0.
int valueInt(const ValueMap& map, const char* key) {
  auto it = map.find(key);
  return it == map.end() ? 0 : it->second.asInt();
}

}  // namespace

FontCharMap* FontCharMap::createFromPlist(const std::string& plistFile) {
  FileUtils* fileUtils = FileUtils::getInstance();
  const std::string fullPath = fileUtils->resolvePath(plistFile);
  // An empty resolved path means the property list was not found.
  if (fullPath.empty()) {
    logMessage("Char map %s: not found", plistFile.c_str());
    return nullptr;
  }
  const ValueMap dict = fileUtils->readPlistDictionary(fullPath);
  auto name = dict.find("textureFilename");
  const std::string textureName = name == dict.end() ? std::string() : name->second.asString();
  // The name comes from the file: resolveRelativeTo keeps it inside the property list's folder.
  const std::string texturePath =
      textureName.empty() ? std::string() : fileUtils->resolveRelativeTo(textureName, fullPath);
  if (texturePath.empty()) {
    logMessage("Char map %s: no usable \"textureFilename\"", plistFile.c_str());
    return nullptr;
  }
  const float scale = Director::getInstance()->getContentScaleFactor();
  // The list gives cells in pixels, and dividing by the content scale gives points, truncated: 32
  // pixels at scale 2 become 16 points, while 1 pixel at scale 2 becomes 0 and is refused.
  const auto width = static_cast<int>(static_cast<float>(valueInt(dict, "itemWidth")) / scale);
  const auto height = static_cast<int>(static_cast<float>(valueInt(dict, "itemHeight")) / scale);
  if (!usableCells(width, height, plistFile)) return nullptr;
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(texturePath);
  if (!texture) {
    logMessage("Char map %s: cannot load its image \"%s\"", plistFile.c_str(), texturePath.c_str());
    return nullptr;
  }
  // firstChar is passed on unchecked; createFontAtlas skips the codes outside 0..0xffff.
  return createFromTexture(texture, width, height, valueInt(dict, "firstChar"));
}

FontCharMap* FontCharMap::createFromFile(const std::string& imagePath, int itemWidth, int itemHeight,
                                         int startChar) {
  if (!usableCells(itemWidth, itemHeight, imagePath)) return nullptr;
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(imagePath);
  if (!texture) {
    logMessage("Char map: cannot load its image \"%s\"", imagePath.c_str());
    return nullptr;
  }
  return createFromTexture(texture, itemWidth, itemHeight, startChar);
}

FontCharMap* FontCharMap::createFromTexture(Texture2D* texture, int itemWidth, int itemHeight,
                                            int startChar) {
  if (!texture || !usableCells(itemWidth, itemHeight, "texture")) return nullptr;
  // This is the only place a char-map font is constructed, so its texture is never null and its
  // cells are at least 1 by 1.
  auto* font = new (std::nothrow) FontCharMap(texture, itemWidth, itemHeight, startChar);
  if (font) font->autorelease();
  return font;
}

FontCharMap::FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startChar)
    : texture_(texture), mapStartChar_(startChar), itemWidth_(itemWidth), itemHeight_(itemHeight) {
  texture_->retain();
}

FontCharMap::~FontCharMap() {
  texture_->release();
}

void FontCharMap::getKerningsForText(const std::u16string& text, std::vector<int32_t>& kernings) const {
  kernings.assign(text.size(), 0);
}

FontAtlas* FontCharMap::createFontAtlas() {
  const float scale = Director::getInstance()->getContentScaleFactor();
  auto* atlas = new FontAtlas(this);
  // Pixels, as the advance: the cells are item height points tall.
  atlas->setLineHeight(static_cast<float>(itemHeight_) * scale);

  const Size size = texture_->getContentSize();
  // Only whole cells count: a 100-point-high texture with 16-point cells has 6 rows, and its last
  // 4 points are unused.
  const auto rows = static_cast<int>(size.height / static_cast<float>(itemHeight_));
  const auto columns = static_cast<int>(size.width / static_cast<float>(itemWidth_));
  // The advance and the line height are in pixels, while u, v, width and height stay in points, as
  // the atlas expects.
  const auto advance = static_cast<int32_t>(static_cast<float>(itemWidth_) * scale);

  // Letters are UTF-16 code units: cells whose code falls outside them are left out, which also bounds the
  // work for a large texture of tiny cells.
  long long code = mapStartChar_;
  // code is the character of the row's first cell. With first character 32 and 16 columns, row 0
  // holds 32..47 and row 1 starts at 48. It is a long long so that adding columns or a column
  // index cannot overflow an int.
  for (int row = 0; row < rows && code <= 0xffff; ++row, code += columns) {
    for (int column = 0; column < columns; ++column) {
      const long long character = code + column;
      // A negative first character skips cells: with -5, the first five cells get no letter and
      // the sixth becomes character 0.
      if (character < 0) continue;
      // Codes only grow along a row, so the rest of the row lies past 0xffff too.
      if (character > 0xffff) break;
      LetterDefinition letter;
      letter.character = static_cast<char16_t>(character);
      letter.u = static_cast<float>(column * itemWidth_);
      letter.v = static_cast<float>(row * itemHeight_);
      letter.width = static_cast<float>(itemWidth_);
      letter.height = static_cast<float>(itemHeight_);
      letter.page = 0;
      letter.valid = true;
      letter.xAdvance = advance;
      atlas->addLetter(letter);
    }
  }
  // The atlas takes its own reference to the texture.
  atlas->addPageTexture(texture_, 0);
  return atlas;
}

}  // namespace mirelo
