/*
 * Holds a font's letter definitions and its page textures, keyed by page number, each retained.
 * For a FreeType font it packs glyph bitmaps left to right in rows into a CPU-side page buffer and
 * uploads the rows it touched to the current page texture. When a page is full, it clears the
 * buffer and starts the next page. Other fonts fill letters and pages from outside through
 * addLetter and addPageTexture.
 */
#include "mirelo/text/FontAtlas.h"

#include <algorithm>
#include <new>

#include "mirelo/foundation/Log.h"
#include "mirelo/render/Texture2D.h"
#include "mirelo/scene/Director.h"
#include "mirelo/text/Font.h"
#include "mirelo/text/FontFreeType.h"

namespace mirelo {

// Only a FreeType font gets line metrics, a page buffer and page 0 here; for any other font,
// addGlyphsFor returns false.
FontAtlas::FontAtlas(Font* font) : font_(font) {
  safeRetain(font_);
  freeType_ = dynamic_cast<FontFreeType*>(font);
  if (!freeType_) return;

  lineHeight_ = static_cast<float>(freeType_->getMaxHeight());
  ascender_ = freeType_->getFontAscender();
  // Padding is twice the spread, and addGlyphsFor takes half of it off each glyph's offsets.
  if (freeType_->isDistanceFieldEnabled()) letterPadding_ = 2.0f * FontFreeType::kDistanceFieldSpread;
  bytesPerPixel_ = freeType_->bytesPerPixel();
  // An outline widens a glyph on both sides, so a line grows by twice its size.
  if (freeType_->getOutlineSize() > 0) lineHeight_ += 2 * freeType_->getOutlineSize();
  rowHeight_ = lineHeight_;
  // The zeroed buffer is the blank content that page 0 is made from.
  pageBuffer_.assign(static_cast<size_t>(kPageSize) * kPageSize * bytesPerPixel_, 0);
  if (Texture2D* texture = makePageTexture()) {
    addPageTexture(texture, 0);
    // addPageTexture has retained it, so the creation reference is dropped and the atlas holds the
    // only one.
    texture->release();
  }
}

FontAtlas::~FontAtlas() {
  safeRelease(font_);
  for (auto& page : pages_) safeRelease(page.second);
}

void FontAtlas::addLetter(const LetterDefinition& definition) {
  letters_[definition.character] = definition;
}

bool FontAtlas::findLetter(char16_t character, LetterDefinition& out) const {
  auto it = letters_.find(character);
  if (it == letters_.end()) {
    out.valid = false;
    return false;
  }
  out = it->second;
  return true;
}

const LetterDefinition* FontAtlas::letter(char16_t character) const {
  auto it = letters_.find(character);
  return it == letters_.end() ? nullptr : &it->second;
}

void FontAtlas::addPageTexture(Texture2D* texture, int page) {
  if (!texture) return;
  // Retaining before releasing the old slot keeps a texture alive when it is re-added at its own
  // page.
  texture->retain();
  Texture2D*& slot = pages_[page];
  safeRelease(slot);
  slot = texture;
}

Texture2D* FontAtlas::getPageTexture(int page) const {
  auto it = pages_.find(page);
  return it == pages_.end() ? nullptr : it->second;
}

// Later pages follow the same setting through antialias_ in makePageTexture.
void FontAtlas::setAntialias(bool antialias) {
  antialias_ = antialias;
  for (auto& page : pages_) {
    if (antialias) {
      page.second->setAntiAliasTexParameters();
    } else {
      page.second->setAliasTexParameters();
    }
  }
}

Texture2D* FontAtlas::makePageTexture() {
  auto* texture = new (std::nothrow) Texture2D();
  if (!texture) return nullptr;
  const PixelFormat format = bytesPerPixel_ == 2 ? PixelFormat::AI88 : PixelFormat::A8;
  if (!texture->initFromData(pageBuffer_.data(), pageBuffer_.size(), format, kPageSize, kPageSize,
                             Size(kPageSize, kPageSize))) {
    logMessage("FontAtlas: a page texture cannot be made");
    texture->release();
    return nullptr;
  }
  if (antialias_) {
    texture->setAntiAliasTexParameters();
  } else {
    texture->setAliasTexParameters();
  }
  return texture;
}

// Uploads rows [fromY, toY) of the current page; for example, 30 to 60 sends 30 rows starting at
// byte 30 × kPageSize × bytesPerPixel_.
void FontAtlas::uploadRows(int fromY, int toY) {
  fromY = std::clamp(fromY, 0, kPageSize);
  toY = std::clamp(toY, 0, kPageSize);
  Texture2D* texture = getPageTexture(currentPage_);
  if (!texture || toY <= fromY) return;
  const size_t offset = static_cast<size_t>(fromY) * kPageSize * bytesPerPixel_;
  texture->updateWithData(pageBuffer_.data() + offset, 0, fromY, kPageSize, toY - fromY);
}

bool FontAtlas::startNewPage() {
  // The buffer is cleared first so that the new page starts blank. On failure, currentPage_ and
  // the pen stay as they were.
  std::fill(pageBuffer_.begin(), pageBuffer_.end(), 0);
  Texture2D* texture = makePageTexture();
  if (!texture) return false;
  ++currentPage_;
  addPageTexture(texture, currentPage_);
  texture->release();
  penX_ = 0;
  penY_ = 0;
  rowHeight_ = lineHeight_;
  return true;
}

// Returns false only for a non-FreeType font or when a new page cannot be made, and true even when
// nothing is added.
bool FontAtlas::addGlyphsFor(const std::u16string& text) {
  if (!freeType_) return false;
  if (text.empty() || pageBuffer_.empty()) return true;

  const float a = letterPadding_ / 2;
  // Positions and sizes are divided by the scale: with a scale of 2, a cell at x 100 gets u 50.
  const float scale = Director::getInstance()->getContentScaleFactor();
  // This is the first row that this call touches, so the upload starts there.
  float startY = penY_;
  bool added = false;
  GlyphBitmap bitmap;
  for (char16_t c : text) {
    if (letters_.count(c) != 0) continue;
    LetterDefinition definition;
    definition.character = c;
    if (!freeType_->getGlyphBitmap(c, bitmap)) {
      // Nothing to draw: a space is still a letter that advances, a missing character is not.
      definition.xAdvance = bitmap.xAdvance;
      definition.valid = bitmap.xAdvance != 0;
      letters_[c] = definition;
      continue;
    }
    const int w = freeType_->cellWidth(bitmap);
    const int h = freeType_->cellHeight(bitmap);
    if (w > kPageSize || h > kPageSize) {
      logMessage("FontAtlas: the glyph of U+%04X (%d x %d pixels) is larger than a page", c, w, h);
      // An oversized glyph is stored as invalid, so it is not tried again.
      letters_[c] = definition;
      continue;
    }
    // Rows are a line apart, or further when a cell is taller than a line; a cell that would pass the
    // bottom of the page starts the next page.
    if (penX_ + static_cast<float>(w) > kPageSize) {
      penY_ += rowHeight_;
      penX_ = 0;
      rowHeight_ = lineHeight_;
    }
    if (penY_ + static_cast<float>(h) > kPageSize) {
      // The old page's rows are uploaded before startNewPage clears the buffer.
      uploadRows(static_cast<int>(startY), kPageSize);
      startY = 0;
      if (!startNewPage()) {
        letters_[c] = definition;
        return false;
      }
    }
    const int x = static_cast<int>(penX_);
    const int y = static_cast<int>(penY_);
    if (!freeType_->drawGlyphInto(pageBuffer_.data(), kPageSize, x, y, bitmap)) {
      // A glyph that cannot be drawn is stored as invalid.
      letters_[c] = definition;
      continue;
    }
    definition.valid = true;
    definition.u = static_cast<float>(x) / scale;
    definition.v = static_cast<float>(y) / scale;
    definition.width = static_cast<float>(w) / scale;
    definition.height = static_cast<float>(h) / scale;
    definition.offsetX = static_cast<float>(bitmap.left) - a;
    definition.offsetY = static_cast<float>(ascender_ + bitmap.top) - a;
    definition.page = currentPage_;
    definition.xAdvance = bitmap.xAdvance;
    letters_[c] = definition;
    // A one-pixel gap separates cells in a row.
    penX_ += static_cast<float>(w + 1);
    rowHeight_ = std::max(rowHeight_, static_cast<float>(h));
    added = true;
  }
  // Uploads from startY through the bottom of the current row.
  if (added) uploadRows(static_cast<int>(startY), static_cast<int>(penY_ + rowHeight_));
  return true;
}

}  // namespace mirelo
