/*
 * Builds the quads of a char-map label. setString makes room in the node's texture atlas and
 * stores the text, then updateAtlasValues writes one quad per byte, taking that byte's cell of the
 * map's texture and placing it one item width after the previous quad. updateColor rewrites only
 * the vertex colours of those quads. The texture atlas comes from AtlasNode::initFromTexture, so
 * nothing changes until initFromText has succeeded.
 */
#include "mirelo/text/LabelAtlas.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "mirelo/foundation/Log.h"
#include "mirelo/render/Texture2D.h"
#include "mirelo/render/TextureAtlas.h"

namespace mirelo {

LabelAtlas* LabelAtlas::create() {
  auto* label = new (std::nothrow) LabelAtlas();
  if (label) label->autorelease();
  return label;
}

bool LabelAtlas::initFromText(const std::string& text, Texture2D* texture, int32_t itemWidth,
                              int32_t itemHeight, int32_t startCharMap) {
  // The atlas starts with one quad per byte of the first text. The start character is stored
  // before setString because the quads are computed from it.
  if (!AtlasNode::initFromTexture(texture, itemWidth, itemHeight, static_cast<int64_t>(text.size())))
    return false;
  mapStartChar_ = startCharMap;
  setString(text);
  return true;
}

void LabelAtlas::setString(const std::string& label) {
  if (!textureAtlas_) {
    logMessage("LabelAtlas: setString before the label was initialised");
    return;
  }
  const auto length = static_cast<int64_t>(label.size());
  // Capacity only grows. When it cannot grow, the old string, quads and size stay as they were.
  if (length > textureAtlas_->getCapacity() && !textureAtlas_->resizeCapacity(length)) {
    logMessage("LabelAtlas: no room for %lld quads; the text stays \"%s\"", static_cast<long long>(length),
               string_.c_str());
    return;
  }
  string_ = label;
  updateAtlasValues();
  // Every byte takes one item width, so 3 bytes of 16 x 24 point items give a 48 x 24 content
  // size, and a multi-byte UTF-8 character takes several cells.
  setContentSize(Size(static_cast<float>(length * itemWidth_), static_cast<float>(itemHeight_)));
  quadsToDraw_ = length;
}

void LabelAtlas::updateAtlasValues() {
  // A texture narrower than one cell gives no items per row, and the division below cannot take
  // that.
  if (!textureAtlas_ || itemsPerRow_ <= 0) return;
  Texture2D* texture = textureAtlas_->getTexture();
  const auto textureWide = static_cast<float>(texture->getPixelsWide());
  const auto textureHigh = static_cast<float>(texture->getPixelsHigh());
  const float cellWide = cellWidthInPixels();
  const float cellHigh = cellHeightInPixels();
  const auto itemWidth = static_cast<float>(itemWidth_);
  const auto itemHeight = static_cast<float>(itemHeight_);
  const ColorRGBA color = quadColor();
  const auto length = static_cast<int64_t>(string_.size());
  if (length > textureAtlas_->getCapacity()) return;

  TexturedQuad* quads = textureAtlas_->getQuads();
  for (int64_t i = 0; i < length; ++i) {
    // Characters below the first cell wrap around, as bytes do.
    const int a = (static_cast<unsigned char>(string_[static_cast<size_t>(i)]) - mapStartChar_) & 0xff;
    const int row = a / itemsPerRow_;
    const int column = a % itemsPerRow_;
    // Texture coordinates divide cell sizes in pixels by the texture's pixel size, while vertices
    // use item sizes in points. The v coordinate grows downward, so the top texture edge goes to
    // the vertices at y = itemHeight.
    const float left = static_cast<float>(column) * cellWide / textureWide;
    const float right = left + cellWide / textureWide;
    const float top = static_cast<float>(row) * cellHigh / textureHigh;
    const float bottom = top + cellHigh / textureHigh;
    const float x0 = static_cast<float>(i) * itemWidth;
    const float x1 = static_cast<float>(i + 1) * itemWidth;

    TexturedQuad& quad = quads[i];
    quad.tl.texCoords = {left, top};
    quad.tr.texCoords = {right, top};
    quad.bl.texCoords = {left, bottom};
    quad.br.texCoords = {right, bottom};
    quad.bl.vertices = Vec3(x0, 0, 0);
    quad.br.vertices = Vec3(x1, 0, 0);
    quad.tl.vertices = Vec3(x0, itemHeight, 0);
    quad.tr.vertices = Vec3(x1, itemHeight, 0);
    quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
  }
  // The quad count only grows here; setString limits quadsToDraw_ to the text length.
  if (length > 0 && length > textureAtlas_->getTotalQuads())
    textureAtlas_->increaseTotalQuadsWith(length - textureAtlas_->getTotalQuads());
}

void LabelAtlas::updateColor() {
  if (!textureAtlas_) return;
  const ColorRGBA color = quadColor();
  const auto length = std::min(static_cast<int64_t>(string_.size()), textureAtlas_->getCapacity());
  TexturedQuad* quads = textureAtlas_->getQuads();
  for (int64_t i = 0; i < length; ++i)
    quads[i].tl.colors = quads[i].tr.colors = quads[i].bl.colors = quads[i].br.colors = color;
}

std::string LabelAtlas::getDescription() const {
  char text[64];
  // snprintf cuts the prefix to 63 characters; the label text is appended with no limit.
  std::snprintf(text, sizeof text, "<LabelAtlas | Tag = %d, Label = '", tag_);
  return text + string_ + "'>";
}

}  // namespace mirelo
