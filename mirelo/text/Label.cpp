/*
 * Draws a text node in one of two ways: as letter quads cut from a font atlas (TrueType, bitmap
 * font or char map), or as one sprite holding text rasterised by the system font when no atlas is
 * set. Setters only record state and set contentDirty_ or systemFontDirty_. The work is done in
 * updatePending, which visit, getContentSize and getBoundingBox call. For atlas text,
 * layoutLetters clears every page's quads, has LabelLayout place, wrap and align the letters, and
 * writes one quad per visible letter into the batch node of that letter's page; the label itself
 * is the page 0 batch. Drawing goes visit, then draw, which queues customCommand_, then
 * drawLetters at render time. fontScale_ is multiplied into the node scale so that fixed-size
 * distance-field glyphs come out at the size asked for.
 */
#include "mirelo/text/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "mirelo/foundation/EventCustom.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerCustom.h"
#include "mirelo/foundation/TextUtils.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/render/GLProgram.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/render/Texture2D.h"
#include "mirelo/render/TextureAtlas.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Sprite.h"
#include "mirelo/text/Font.h"
#include "mirelo/text/FontAtlas.h"
#include "mirelo/text/FontAtlasRegistry.h"
#include "mirelo/text/FontFreeType.h"
#include "mirelo/text/LabelLayout.h"

namespace mirelo {

namespace {

// Quad capacity for the label's own texture atlas, which serves as page 0, passed to
// initFromTexture.
constexpr int64_t kLabelAtlasCapacity = 30;
// Quad capacity for each batch node made for atlas pages 1 and up.
constexpr int64_t kPageAtlasCapacity = 29;

// Texels of a glyph image per design unit. It is also the factor by which shadow offsets are
// stored in pixels.
float contentScale() {
  return Director::getInstance()->getContentScaleFactor();
}

// Maps each 0..255 channel to 0..1 for shader uniforms: 255 gives 1.0 and 128 gives about 0.502.
ColorRGBAF toFloat(const ColorRGBA& c) {
  return ColorRGBAF{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// Glyph images (and system-font text) are rasterised on whole pixels and sampled with linear filtering, so a
// label drawn with its origin between two pixels comes out soft: every stem is spread over two columns at
// part strength. A
// label drawn upright and unscaled, one glyph texel to a screen pixel, is therefore drawn from the nearest
// whole pixel (less than half a pixel away); its node keeps the position it was given. Labels that are
// turned or scaled are drawn where they are, as their glyphs fall between pixels anyway.
Mat4 pixelAligned(const Mat4& transform) {
  // Without a view there is no design-to-screen scale to snap against, so the transform is used as
  // is.
  const GLView* view = Director::getInstance()->getGLView();
  if (!view) return transform;
  // Float tolerance for comparing matrix entries and scales, so that values such as 0.99999 still
  // count as 1.
  auto near = [](float a, float b) { return std::fabs(a - b) < 1e-4f; };
  const float* m = transform.m;
  // Only the x/y block of the matrix is checked, so any translation passes but rotation, skew or
  // scale other than 1 fails.
  const bool upright = near(m[0], 1) && near(m[1], 0) && near(m[4], 0) && near(m[5], 1);
  // Design units to screen pixels, against glyph texels to design units.
  const float sx = view->getScaleX();
  const float sy = view->getScaleY();
  const float texel = contentScale();
  // The snap happens only when one glyph texel covers exactly one screen pixel on both axes.
  if (!upright || !near(sx, texel) || !near(sy, texel)) return transform;
  Mat4 aligned = transform;
  // Rounds the translation in screen pixels and converts back to design units: with sx = 2, x =
  // 10.3 becomes round(20.6) / 2 = 10.5.
  aligned.m[12] = std::round(m[12] * sx) / sx;
  aligned.m[13] = std::round(m[13] * sy) / sy;
  return aligned;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

Label* Label::create() {
  // Starts with no atlas, so resetToDefaults leaves it a system-font label (Helvetica 12) until a
  // font source is set.
  auto* label = new (std::nothrow) Label(nullptr, TextHAlignment::Left, TextVAlignment::Top, false, false);
  if (!label) return nullptr;
  label->autorelease();
  return label;
}

// The float size is truncated for the TrueType config: 12.7 asks for a 12-point font.
Label* Label::createFromFontFile(const std::string& text, const std::string& fontFilePath, float fontSize,
                                 const Size& dimensions, TextHAlignment hAlignment,
                                 TextVAlignment vAlignment) {
  // Not autoreleased until every step has worked, so a failure can delete it directly.
  auto* label = new (std::nothrow) Label(nullptr, hAlignment, vAlignment, false, false);
  if (!label) return nullptr;
  // A missing file or an atlas the registry cannot build ends in null, not in a system-font label.
  if (FileUtils::getInstance()->fileExists(fontFilePath)) {
    TtfFontConfig config;
    config.fontFilePath = fontFilePath;
    config.fontSize = static_cast<int32_t>(fontSize);
    if (label->setTtfConfig(config)) {
      label->setDimensions(dimensions.width, dimensions.height);
      label->setString(text);
      label->autorelease();
      return label;
    }
  }
  delete label;
  return nullptr;
}

Label::Label(FontAtlas* atlas, TextHAlignment hAlignment, TextVAlignment vAlignment, bool distanceField,
             bool useA8Shader)
    : fontAtlas_(atlas),
      hAlignment_(hAlignment),
      vAlignment_(vAlignment),
      distanceField_(distanceField),
      a8Shader_(useA8Shader) {
  // Slot 0 of pageBatchNodes_ is always the label itself, which is the batch for atlas page 0.
  pageBatchNodes_.push_back(this);
  setAnchorPoint(Vec2(0.5f, 0.5f));
  // Runs at render time with the transform draw stored just before queuing the command.
  customCommand_.func = [this] { drawLetters(drawTransform_, drawTransformUpdated_); };
  resetToDefaults();

  // Nothing in the engine sends these; a label that hears one lays itself out again.
  if (eventDispatcher_) {
    for (const char* name : {"__mr_PURGE_FONTATLAS", "__mr_RESET_FONTATLAS"}) {
      auto* listener = EventListenerCustom::create(name, [this](EventCustom*) { contentDirty_ = true; });
      if (listener) eventDispatcher_->addNodeListener(listener, this);
    }
  }
}

// Gives back the atlas reference the label holds and the retain taken on the template letter
// sprite.
Label::~Label() {
  FontAtlasRegistry::releaseAtlas(fontAtlas_);
  fontAtlas_ = nullptr;
  safeRelease(reusedLetter_);
  reusedLetter_ = nullptr;
}

// Returns the label to a system-font label with no atlas, no effects, no shadow and white text, at
// plain scale.
void Label::resetToDefaults() {
  ttfConfig_ = TtfFontConfig();
  systemFontDirty_ = false;
  systemFontName_ = "Helvetica";
  systemFontSize_ = 12;

  // Letter sprites of getLetter and the batch nodes of further pages go with the children.
  for (Sprite* sprite : descendants_) sprite->setBatchNode(nullptr);
  // Sprites from getLetter are detached from the batch before the children are removed, so none
  // keeps pointing at it.
  descendants_.clear();
  pageBatchNodes_.assign(1, this);
  FontAtlasRegistry::releaseAtlas(fontAtlas_);
  fontAtlas_ = nullptr;
  labelType_ = LabelType::STRING_TEXTURE;
  effect_ = TextEffect::NONE;
  shadowBlurRadius_ = 0;
  // Calls Node's version directly, as this function has already cleared what the Label override
  // would clear.
  Node::removeAllChildrenWithCleanup(true);
  systemFontSprite_ = nullptr;
  shadowSprite_ = nullptr;
  safeRelease(reusedLetter_);
  reusedLetter_ = nullptr;

  // Nothing of an earlier font may stay drawn, and the next visit lays the text out anew.
  if (textureAtlas_) textureAtlas_->removeAllQuads();
  letterCount_ = 0;
  contentDirty_ = true;
  distanceField_ = false;
  fontScale_ = 1.0f;
  // With fontScale_ back to 1, the node scale returns to the user's own scale.
  applyScale();

  textColor_ = ColorRGBA::WHITE;
  textColorF_ = ColorRGBAF::WHITE;
  // Resets the node colour, which is applied to the quads as vertex colour, to white.
  setColor(ColorRGB::WHITE);
  shadowEnabled_ = false;
  blendFunctionChanged_ = false;
}

// ---------------------------------------------------------------------------------------------
// Font sources

bool Label::setTtfConfig(const TtfFontConfig& config) {
  // The registry hands back an atlas with a reference that the label takes over; setFontAtlas
  // drops it again when it is the atlas already held. When the atlas cannot be made, the label
  // falls back to a default system-font label and returns false.
  FontAtlas* atlas = FontAtlasRegistry::getTtfAtlas(config);
  if (!atlas) {
    resetToDefaults();
    return false;
  }
  systemFontDirty_ = false;
  // Set before setFontAtlas so that it leaves scale, effect and shader to the code below.
  labelType_ = LabelType::TTF;
  setFontAtlas(atlas, config.distanceFieldEnabled, true);
  ttfConfig_ = config;

  if (ttfConfig_.outlineSize < 1) {
    effect_ = TextEffect::NONE;
    updateProgram();
    if (distanceField_) {
      // Distance-field glyphs are always rendered at kDistanceFieldFontSize, so the node shrinks
      // to match. Size 25 at content scale 2 gives 25 / 50 * 2 = 1.0; at content scale 1 it gives
      // 0.5.
      fontScale_ =
          static_cast<float>(ttfConfig_.fontSize) / FontFreeType::kDistanceFieldFontSize * contentScale();
    } else {
      fontScale_ = 1.0f;
    }
  } else {
    // An outlined font is not drawn as a distance field. The stored config is marked so, which
    // makes a later enableGlow ask for a new font.
    ttfConfig_.distanceFieldEnabled = false;
    distanceField_ = false;
    a8Shader_ = false;
    fontScale_ = 1.0f;
    effect_ = TextEffect::OUTLINE;
    updateProgram();
  }
  applyScale();
  return true;
}

// Shared by the bitmap-font and char-map setters. Like setTtfConfig, it resets the label and
// returns false when the atlas is null.
bool Label::applyAtlasSource(FontAtlas* atlas, LabelType type) {
  if (!atlas) {
    resetToDefaults();
    return false;
  }
  // A pending system-font change must not drop the atlas just set.
  systemFontDirty_ = false;
  labelType_ = type;
  // These atlases use neither distance field nor the A8 shader. Because labelType_ is not TTF,
  // setFontAtlas also resets scale, effect and shader.
  setFontAtlas(atlas, false, false);
  return true;
}

bool Label::setBitmapFontFile(const std::string& fntPath, const Vec2& imageOffset) {
  FontAtlas* atlas = FontAtlasRegistry::getFntAtlas(fntPath, imageOffset);
  if (!applyAtlasSource(atlas, LabelType::BMFONT)) return false;
  // The path is kept only once the atlas has been applied.
  bitmapFontPath_ = fntPath;
  return true;
}

bool Label::setCharMapFile(const std::string& imagePath, int itemWidth, int itemHeight, int startChar) {
  return applyAtlasSource(FontAtlasRegistry::getCharMapAtlas(imagePath, itemWidth, itemHeight, startChar),
                          LabelType::CHARMAP);
}

bool Label::setCharMapTexture(Texture2D* texture, int itemWidth, int itemHeight, int startChar) {
  return applyAtlasSource(FontAtlasRegistry::getCharMapAtlas(texture, itemWidth, itemHeight, startChar),
                          LabelType::CHARMAP);
}

bool Label::setCharMapPlist(const std::string& plistPath) {
  return applyAtlasSource(FontAtlasRegistry::getCharMapAtlas(plistPath), LabelType::CHARMAP);
}

// Takes over the caller's reference to atlas. Passing the atlas already held releases the extra
// reference, so the label still holds exactly one.
void Label::setFontAtlas(FontAtlas* atlas, bool distanceField, bool useA8Shader) {
  if (atlas == fontAtlas_) {
    FontAtlasRegistry::releaseAtlas(atlas);
    return;
  }
  FontAtlasRegistry::releaseAtlas(fontAtlas_);
  fontAtlas_ = atlas;

  // The batch nodes of further pages hold the old atlas's textures: they are made anew at the next layout.
  for (size_t i = 1; i < pageBatchNodes_.size(); ++i) Node::removeChild(pageBatchNodes_[i], true);
  pageBatchNodes_.assign(1, this);

  if (atlas) {
    Texture2D* page0 = atlas->getPageTexture(0);
    // Once the label has a texture atlas, it is only re-pointed at the new page 0 texture.
    // Otherwise it is set up from page 0. With no page 0 texture it stays without one, and no
    // letter quads are written or drawn.
    if (textureAtlas_) {
      textureAtlas_->setTexture(page0);
      textureAtlas_->removeAllQuads();
    } else if (page0) {
      SpriteBatchNode::initFromTexture(page0, kLabelAtlasCapacity);
    }
  }

  // The template sprite is made once and retained. Each letter's quad is copied from it by
  // writeLetterQuads. Its top-left anchor makes a letter's position its top-left corner.
  if (!reusedLetter_) {
    reusedLetter_ = Sprite::create();
    if (reusedLetter_) {
      reusedLetter_->retain();
      reusedLetter_->setOpacityModifyRGB(opacityModifyRGB_);
      reusedLetter_->setAnchorPoint(Vec2(0, 1));
    }
  }
  if (reusedLetter_ && textureAtlas_) reusedLetter_->setBatchNode(this);

  // 0 without an atlas. Layout reads it for line spacing.
  lineHeight_ = atlas ? atlas->getLineHeight() : 0;
  contentDirty_ = true;
  distanceField_ = distanceField;
  a8Shader_ = useA8Shader;
  // TrueType labels get scale, effect and shader from setTtfConfig after this returns.
  if (labelType_ != LabelType::TTF) {
    fontScale_ = 1.0f;
    applyScale();
    effect_ = TextEffect::NONE;
    updateProgram();
  }
}

// Chooses the shader from the effect and the font mode. Glow without a distance field chooses
// none, and the current shader stays.
void Label::updateProgram() {
  const char* program = nullptr;
  bool effectUniform = false;
  switch (effect_) {
    case TextEffect::OUTLINE:
      program = GLProgram::SHADER_NAME_LABEL_OUTLINE;
      effectUniform = true;
      break;
    case TextEffect::GLOW:
      if (distanceField_) {
        program = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
        effectUniform = true;
      }
      break;
    default:
      if (distanceField_) {
        program = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
      } else if (a8Shader_) {
        program = GLProgram::SHADER_NAME_LABEL_NORMAL;
      } else {
        program = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR;
      }
      break;
  }
  if (program) setGLProgramState(GLProgramState::getForProgramName(program));
  GLProgram* glProgram = getGLProgram();
  if (!glProgram) return;
  // The effect-colour location is looked up only for shaders that have that uniform.
  if (effectUniform) effectColorUniform_ = glProgram->getUniformLocation("u_effectColor");
  textColorUniform_ = glProgram->getUniformLocation("u_textColor");
}

// ---------------------------------------------------------------------------------------------
// Text, box and system font

void Label::setString(const std::string& text) {
  // Setting the same text again does nothing, so no new layout is done.
  if (text == utf8Text_) return;
  utf8Text_ = text;
  contentDirty_ = true;
  // Converted into the strings the label keeps, which keep their storage: a counter's text changes every
  // frame.
  std::u16string& unwrapped = unwrappedUtf16Text_ ? *unwrappedUtf16Text_ : unwrappedUtf16Text_.emplace();
  // On a failed conversion the stored UTF-16 text is emptied, so updateContent leaves utf16Text_
  // as it was.
  if (TextUtils::utf8ToUtf16(text, unwrapped)) {
    utf16Text_ = unwrapped;
  } else {
    unwrappedUtf16Text_.reset();
  }
}

// The width also limits line length: layoutLetters wraps only when maxLineWidth_ is above 0.
void Label::setDimensions(float width, float height) {
  if (width == boxWidth_ && height == boxHeight_) return;
  boxWidth_ = width;
  boxHeight_ = height;
  dimensions_ = Size(width, height);
  maxLineWidth_ = width;
  contentDirty_ = true;
}

// Marks nothing dirty. TrueType text takes textColorF_ as a uniform in each draw, and a
// system-font label rasterises again when it sees the colour change in drawSystemFontSprite.
void Label::setTextColor(const ColorRGBA& color) {
  textColor_ = color;
  textColorF_ = toFloat(color);
}

// Only flagged here; the atlas is dropped and the text rasterised at the next updatePending.
void Label::setSystemFontName(const std::string& name) {
  if (name == systemFontName_) return;
  systemFontName_ = name;
  systemFontDirty_ = true;
}

void Label::setSystemFontSize(float size) {
  if (size == systemFontSize_) return;
  systemFontSize_ = size;
  systemFontDirty_ = true;
}

// Stored as given and used instead of the label's own fields when rasterising.
void Label::setSystemFontDefinition(const SystemFontDefinition& definition) {
  fontDefinition_ = definition;
  // The shadow moves from the definition to the label's own shadow sprite, so the rasterised text
  // carries none. For example, shadowOpacity 0.5 becomes alpha 127.
  if (fontDefinition_.shadowEnabled) {
    fontDefinition_.shadowEnabled = false;
    enableShadow(ColorRGBA(0, 0, 0, static_cast<uint8_t>(definition.shadowOpacity * 255)),
                 definition.shadowOffset, static_cast<int>(definition.shadowBlur));
  }
  definitionGiven_ = true;
  contentDirty_ = true;
}

// ---------------------------------------------------------------------------------------------
// Effects

void Label::enableShadow(const ColorRGBA& color, const Size& offset, int /*blurRadius*/) {
  shadowDirty_ = true;
  shadowEnabled_ = true;
  shadowColor_ = ColorRGB(color.r, color.g, color.b);
  shadowOpacity_ = color.a / 255.0f;
  const float scale = contentScale();
  // Kept in pixels: offset (2, -2) at content scale 2 is stored as (4, -4), and is divided by the
  // scale again wherever it is applied.
  shadowOffset_ = Size(offset.width * scale, offset.height * scale);
  shadowBlurRadius_ = 0;
  // A shadow sprite that already exists is updated in place; otherwise drawSystemFontSprite makes
  // one with these values.
  if (systemFontSprite_ && shadowSprite_) {
    shadowSprite_->setColor(shadowColor_);
    shadowSprite_->setOpacity(static_cast<uint8_t>(shadowOpacity_ * displayedOpacity_));
    shadowSprite_->setPosition(shadowOffset_.width / scale, shadowOffset_.height / scale);
  }
}

void Label::enableOutline(const ColorRGBA& outlineColor, int outlineSize) {
  // The colour is stored even when the size is not positive, so this call can change only the
  // colour of an outline that is already on.
  effectColor_ = outlineColor;
  effectColorF_ = toFloat(outlineColor);
  if (outlineSize <= 0) return;
  outlineSize_ = outlineSize;
  // A TrueType outline needs glyphs rendered with the stroke, so a different size loads another
  // font through setTtfConfig. For a system-font label, outlineSize_ becomes the stroke in
  // updateContent.
  if (labelType_ == LabelType::TTF && ttfConfig_.outlineSize != outlineSize) {
    TtfFontConfig config = ttfConfig_;
    config.outlineSize = outlineSize;
    setTtfConfig(config);
    updateProgram();
  }
  effect_ = TextEffect::OUTLINE;
  contentDirty_ = true;
}

void Label::enableGlow(const ColorRGBA& glowColor) {
  // Glow is drawn only by the distance-field glow shader, so only TrueType labels can glow.
  if (labelType_ != LabelType::TTF) return;
  if (!ttfConfig_.distanceFieldEnabled) {
    TtfFontConfig config = ttfConfig_;
    config.distanceFieldEnabled = true;
    // Outline is cleared as well, since setTtfConfig turns the distance field off for an outlined
    // font.
    config.outlineSize = 0;
    // A font that cannot be made resets the label: there is no TrueType label left to glow.
    if (!setTtfConfig(config)) return;
    contentDirty_ = true;
  }
  effect_ = TextEffect::GLOW;
  effectColor_ = glowColor;
  effectColorF_ = toFloat(glowColor);
  updateProgram();
}

void Label::disableEffects() {
  // Only a TrueType label has an outlined font to go back from; a system-font label strokes its text.
  if (effect_ == TextEffect::OUTLINE && labelType_ == LabelType::TTF) {
    TtfFontConfig config = ttfConfig_;
    config.outlineSize = 0;
    setTtfConfig(config);
  }
  effect_ = TextEffect::NONE;
  updateProgram();
  contentDirty_ = true;
  shadowEnabled_ = false;
  // The shadow sprite is removed now; drawSystemFontSprite makes it again only while the shadow is
  // enabled.
  if (shadowSprite_) {
    Node::removeChild(shadowSprite_, true);
    shadowSprite_ = nullptr;
  }
}

// ---------------------------------------------------------------------------------------------
// Content

void Label::dropFontAtlas() {
  // Turns an atlas label into a system-font label: extra pages, quads and the atlas reference all
  // go.
  if (fontAtlas_) {
    for (size_t i = 1; i < pageBatchNodes_.size(); ++i) Node::removeChild(pageBatchNodes_[i], true);
    pageBatchNodes_.assign(1, this);
    if (textureAtlas_) textureAtlas_->removeAllQuads();
    FontAtlasRegistry::releaseAtlas(fontAtlas_);
    fontAtlas_ = nullptr;
    // A system-font label draws with the label shader of no font: back to plain size.
    distanceField_ = false;
    fontScale_ = 1.0f;
    applyScale();
  }
  contentDirty_ = true;
  systemFontDirty_ = false;
}

void Label::updatePending() {
  // The atlas is dropped first, so that updateContent finds no atlas and rasterises with the
  // system font.
  if (systemFontDirty_) dropFontAtlas();
  if (contentDirty_) updateContent();
}

void Label::countLines() {
  if (utf16Text_.empty()) {
    lineCount_ = 0;
    return;
  }
  // A trailing newline does not start a new line: in "a\nb\n" only the first three characters are
  // searched, which finds 1 newline and gives 2 lines. Empty text gives 0.
  lineCount_ = 1 + static_cast<int>(std::count(utf16Text_.begin(), utf16Text_.end() - 1, u'\n'));
}

void Label::computeKernings() {
  // Only atlases backed by a font have kerning; the others get an empty list.
  if (fontAtlas_ && fontAtlas_->getFont()) {
    fontAtlas_->getFont()->getKerningsForText(utf16Text_, horizontalKernings_);
  } else {
    horizontalKernings_.clear();
  }
}

void Label::removeOwnChild(Node* child) {
  if (child) Node::removeChild(child, true);
}

void Label::updateContent() {
  // Each layout starts again from the text as setString converted it.
  if (unwrappedUtf16Text_) utf16Text_ = *unwrappedUtf16Text_;
  countLines();
  if (fontAtlas_) computeKernings();
  // Old system-font and shadow sprites go on either path. A system-font label makes new ones
  // below, and an atlas label uses none.
  removeOwnChild(systemFontSprite_);
  systemFontSprite_ = nullptr;
  removeOwnChild(shadowSprite_);
  shadowSprite_ = nullptr;

  if (fontAtlas_) {
    layoutLetters();
  } else {
    // Without a caller-given definition, one is built from the label's font, box, alignment, text
    // colour and outline.
    if (!definitionGiven_) {
      fontDefinition_.fontName = systemFontName_;
      fontDefinition_.fontSize = static_cast<int32_t>(systemFontSize_);
      fontDefinition_.alignment = hAlignment_;
      fontDefinition_.vertAlignment = vAlignment_;
      fontDefinition_.dimensions = Size(boxWidth_, boxHeight_);
      fontDefinition_.fontFillColor = ColorRGB(textColor_.r, textColor_.g, textColor_.b);
      fontDefinition_.fontAlpha = textColor_.a;
      fontDefinition_.shadowEnabled = false;
      if (effect_ == TextEffect::OUTLINE && outlineSize_ > 0) {
        fontDefinition_.strokeEnabled = true;
        fontDefinition_.strokeColor = ColorRGB(effectColor_.r, effectColor_.g, effectColor_.b);
        fontDefinition_.strokeAlpha = effectColor_.a;
        fontDefinition_.strokeSize = static_cast<float>(outlineSize_);
      } else {
        fontDefinition_.strokeEnabled = false;
      }
    }
    makeSystemFontSprite();
  }
  contentDirty_ = false;
}

void Label::makeSystemFontSprite() {
  labelType_ = LabelType::STRING_TEXTURE;
  // Recorded so that drawSystemFontSprite can tell when the text colour has changed since this
  // texture was made.
  rasterizedTextColor_ = textColor_;
  auto* texture = new (std::nothrow) Texture2D();
  if (!texture) return;
  // Empty text or a failed rasterisation leaves no sprite and a zero content size.
  if (utf8Text_.empty() || !texture->initFromText(utf8Text_.c_str(), fontDefinition_)) {
    texture->release();
    Node::setContentSize(Size::ZERO);
    return;
  }
  systemFontSprite_ = Sprite::createFromTexture(texture);
  texture->release();
  if (!systemFontSprite_) {
    Node::setContentSize(Size::ZERO);
    return;
  }
  systemFontSprite_->setCameraMask(getCameraMask(), true);
  systemFontSprite_->setAnchorPoint(Vec2::ZERO);
  Node::setContentSize(systemFontSprite_->getContentSize());
  if (blendFunctionChanged_) systemFontSprite_->setBlendFunc(blendFunc_);
  // Tag -1 keeps the sprite out of the tagged-letter loops in drawLetters and layoutLetters.
  Node::addChild(systemFontSprite_, 0, -1);
  systemFontSprite_->updateDisplayedColor(displayedColor_);
  systemFontSprite_->updateDisplayedOpacity(displayedOpacity_);
}

void Label::layoutLetters() {
  for (SpriteBatchNode* page : pageBatchNodes_) {
    // Every page starts without quads, so letters from an earlier layout never stay drawn.
    if (page->getTextureAtlas()) page->getTextureAtlas()->removeAllQuads();
  }
  if (!fontAtlas_ || utf16Text_.empty()) {
    letterCount_ = 0;
    Node::setContentSize(Size::ZERO);
    return;
  }
  // Makes sure every character of the text has a glyph in the atlas, which may add pages.
  fontAtlas_->addGlyphsFor(utf16Text_);

  // Only pages without a batch node get one. An atlas of 3 pages with only the label in the list
  // gets new batches for pages 1 and 2. If a batch cannot be made, later pages stay without one,
  // and writeLetterQuads skips their letters.
  for (int page = static_cast<int>(pageBatchNodes_.size()); page < fontAtlas_->getPageCount(); ++page) {
    SpriteBatchNode* batch =
        SpriteBatchNode::createFromTexture(fontAtlas_->getPageTexture(page), kPageAtlasCapacity);
    if (!batch) break;
    batch->setAnchorPoint(Vec2(0, 1));
    batch->setPosition(Vec2::ZERO);
    Node::addChild(batch, 0, -1);
    pageBatchNodes_.push_back(batch);
  }

  // Letters are placed once to measure the width. If the text is wider than the box, it is wrapped
  // and placed again.
  LabelLayout::placeLetters(this);
  if (maxLineWidth_ > 0 && maxLineWidth_ < contentSize_.width) {
    LabelLayout::wrapLines(this);
    LabelLayout::placeLetters(this);
  }
  // Alignment is needed only when there is a box, or when several lines are not left-aligned.
  if (boxWidth_ > 0 || (lineCount_ > 1 && hAlignment_ != TextHAlignment::Left)) {
    LabelLayout::alignLines(this);
  }

  // Letter sprites handed out by getLetter follow their letters.
  if (!descendants_.empty()) {
    // Iterated over a copy, as the loop removes sprites.
    const std::vector<Sprite*> letterSprites = descendants_;
    for (Sprite* sprite : letterSprites) {
      // A letter sprite's tag is the index of its letter. Sprites whose letter no longer exists
      // are removed, and the rest are moved to the letter's new glyph rectangle.
      const int32_t index = sprite->getTag();
      if (index < 0) continue;
      if (static_cast<size_t>(index) >= utf16Text_.size() || index >= letterCount_) {
        SpriteBatchNode::removeChild(sprite, true);
        continue;
      }
      const LetterDefinition& definition = letters_[static_cast<size_t>(index)].definition;
      if (Texture2D* texture = fontAtlas_->getPageTexture(definition.page)) sprite->setTexture(texture);
      sprite->setTextureRect(Rect(definition.u, definition.v, definition.width, definition.height));
    }
  }

  writeLetterQuads();
  updateColor();
}

// Grows letters_ to fit index and stores the glyph and its top-left position. letterCount_ counts
// records, not the highest index. Returns whether the glyph has an image.
bool Label::recordLetter(const Vec2& position, const LetterDefinition& definition, int index) {
  if (index < 0) return false;
  if (static_cast<size_t>(index) >= letters_.size()) letters_.resize(static_cast<size_t>(index) + 1);
  LaidOutLetter& letter = letters_[static_cast<size_t>(index)];
  letter.definition = definition;
  letter.position = position;
  letter.size = Size(definition.width, definition.height);
  ++letterCount_;
  return definition.valid;
}

// Keeps a slot for the break, marked invalid so that no quad is written for it.
void Label::recordLineBreak(int index) {
  if (index < 0) return;
  if (static_cast<size_t>(index) >= letters_.size()) letters_.resize(static_cast<size_t>(index) + 1);
  letters_[static_cast<size_t>(index)].definition.valid = false;
  ++letterCount_;
}

void Label::writeLetterQuads() {
  if (!reusedLetter_) return;
  // For each visible letter the template sprite gets the glyph rectangle and position, and its
  // quad is appended to the end of that letter's page. The index it lands at is kept for
  // getLetter.
  for (int i = 0; i < letterCount_; ++i) {
    LaidOutLetter& letter = letters_[static_cast<size_t>(i)];
    const LetterDefinition& definition = letter.definition;
    if (!definition.valid) continue;
    // Letters on a page without a batch node are skipped.
    if (definition.page < 0 || static_cast<size_t>(definition.page) >= pageBatchNodes_.size()) continue;
    SpriteBatchNode* page = pageBatchNodes_[static_cast<size_t>(definition.page)];
    if (!page->getTextureAtlas()) continue;
    reusedRect_ = Rect(definition.u, definition.v, definition.width, definition.height);
    reusedLetter_->setTextureRectRotated(reusedRect_, false, reusedRect_.size);
    reusedLetter_->setPosition(letter.position);
    letter.atlasIndex = static_cast<int32_t>(page->getTextureAtlas()->getTotalQuads());
    page->insertSpriteQuad(reusedLetter_, letter.atlasIndex);
  }
}

Sprite* Label::getLetter(int index) {
  // System-font text has no separate letters to hand out.
  if (systemFontDirty_ || labelType_ == LabelType::STRING_TEXTURE) return nullptr;
  if (contentDirty_) updateContent();
  if (systemFontSprite_ || !fontAtlas_ || index < 0 || index >= letterCount_) return nullptr;
  const LaidOutLetter& letter = letters_[static_cast<size_t>(index)];
  if (!letter.definition.valid) return nullptr;
  const LetterDefinition& definition = letter.definition;
  const auto page = static_cast<size_t>(definition.page);
  if (page >= pageBatchNodes_.size()) return nullptr;

  SpriteBatchNode* batch = pageBatchNodes_[page];
  // Repeated calls for the same index return the sprite made the first time.
  if (auto* existing = dynamic_cast<Sprite*>(batch->getChildByTag(index))) return existing;
  const Rect rect(definition.u, definition.v, definition.width, definition.height);
  Sprite* sprite = Sprite::createFromTextureRect(fontAtlas_->getPageTexture(definition.page), rect, false);
  if (!sprite) return nullptr;
  sprite->setBatchNode(batch);
  // Letter positions are top-left corners, so the half-size offset gives the centre: a letter at
  // (10, 40) of size 8 x 12 is set at (14, 34).
  sprite->setPosition(letter.position.x + definition.width / 2, letter.position.y - definition.height / 2);
  sprite->setOpacity(realOpacity_);
  // The sprite takes over the letter's existing quad at atlasIndex instead of adding another.
  batch->adoptSprite(sprite, letter.atlasIndex, index);
  return sprite;
}

// ---------------------------------------------------------------------------------------------
// Node

std::string Label::getDescription() const {
  std::string text;
  TextUtils::utf16ToUtf8(utf16Text_, text);
  char prefix[48];
  // The prefix and a tag of up to 11 characters fit in the 48-byte buffer.
  std::snprintf(prefix, sizeof prefix, "<Label | Tag = %d, Label = '", static_cast<int>(tag_));
  return prefix + text + "'>";
}

// Node scale = user scale x fontScale_, while the getters below return only the user part. With
// user scale 2 and fontScale_ 0.5 the node is drawn at 1.0, and getScaleX returns 2.
void Label::applyScale() {
  Node::setScaleX(userScaleX_ * fontScale_);
  Node::setScaleY(userScaleY_ * fontScale_);
}

void Label::setScaleX(float scaleX) {
  userScaleX_ = scaleX;
  Node::setScaleX(scaleX * fontScale_);
}

float Label::getScaleX() const {
  return userScaleX_;
}

void Label::setScaleY(float scaleY) {
  userScaleY_ = scaleY;
  Node::setScaleY(scaleY * fontScale_);
}

float Label::getScaleY() const {
  return userScaleY_;
}

void Label::setScale(float scale) {
  userScaleX_ = userScaleY_ = scale;
  Node::setScale(scale * fontScale_);
}

void Label::setScale(float scaleX, float scaleY) {
  userScaleX_ = scaleX;
  userScaleY_ = scaleY;
  Node::setScale(scaleX * fontScale_, scaleY * fontScale_);
}

const Size& Label::getContentSize() const {
  // The size is known only after layout, so asking for it lays out any pending changes first.
  const_cast<Label*>(this)->updatePending();
  return Node::getContentSize();
}

Rect Label::getBoundingBox() const {
  getContentSize();
  return Node::getBoundingBox();
}

// Children added from outside are ignored; the label adds its own children through Node::addChild.
void Label::addChild(Node* /*child*/, int32_t /*localZOrder*/, int32_t /*tag*/) {}

void Label::addChild(Node* /*child*/, int32_t /*localZOrder*/, const std::string& /*name*/) {}

void Label::removeChild(Node* child, bool cleanup) {
  if (!child || child->getParent() != this) return;
  // Only letter sprites sit in the label's own batch; page batch nodes and the system-font sprites do not.
  const bool batched = std::find(descendants_.begin(), descendants_.end(), child) != descendants_.end();
  if (batched && textureAtlas_) {
    SpriteBatchNode::removeChild(child, cleanup);
    return;
  }
  if (child == systemFontSprite_) systemFontSprite_ = nullptr;
  if (child == shadowSprite_) shadowSprite_ = nullptr;
  // Removing a page batch marks the content dirty, so the next layout makes that page's batch
  // again.
  for (size_t i = 1; i < pageBatchNodes_.size(); ++i) {
    if (pageBatchNodes_[i] == child) {
      pageBatchNodes_.erase(pageBatchNodes_.begin() + static_cast<ptrdiff_t>(i));
      contentDirty_ = true;
      break;
    }
  }
  Node::removeChild(child, cleanup);
}

// Same clearing as resetToDefaults, followed by a new layout at the next visit.
void Label::removeAllChildrenWithCleanup(bool cleanup) {
  for (Sprite* sprite : descendants_) sprite->setBatchNode(nullptr);
  descendants_.clear();
  if (textureAtlas_) textureAtlas_->removeAllQuads();
  pageBatchNodes_.assign(1, this);
  systemFontSprite_ = nullptr;
  shadowSprite_ = nullptr;
  Node::removeAllChildrenWithCleanup(cleanup);
  contentDirty_ = true;
}

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // Empty text is neither laid out nor drawn.
  if (!visible_ || utf8Text_.empty()) return;
  updatePending();
  const uint32_t flags = processParentFlags(parentTransform, parentFlags);

  // The atlas text's shadow transform is the node transform worked out with the position moved by
  // the offset. A stored (4, -4) at content scale 2 moves the node by (2, -2) design units. It is
  // worked out again only when the transform or the shadow has changed.
  if (shadowEnabled_ && shadowBlurRadius_ < 1 && ((flags & FLAGS_DIRTY_MASK) != 0 || shadowDirty_)) {
    const float scale = contentScale();
    const Vec2 offset(shadowOffset_.width / scale, shadowOffset_.height / scale);
    position_ = position_ + offset;
    markTransformDirty();
    transform(parentTransform, &shadowTransform_);
    position_ = position_ - offset;
    markTransformDirty();
    // The real transform is computed again at the next visit (this one keeps the one just processed).
    transformUpdated_ = false;
    shadowDirty_ = false;
  }

  if (!isVisibleByVisitingCamera()) return;

  director_->pushMatrix(MatrixStackType::MODELVIEW, modelViewTransform_);
  if (systemFontSprite_) {
    drawSystemFontSprite(renderer, flags);
  } else {
    draw(renderer, modelViewTransform_, flags);
  }
  director_->popMatrix(MatrixStackType::MODELVIEW);
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if ((flags & FLAGS_TRANSFORM_DIRTY) != 0)
    insideBounds_ = renderer->checkVisibility(transform, contentSize_);
  if (!insideBounds_) return;
  customCommand_.init(globalZOrder_, transform, flags);
  // Stored for customCommand_, which runs at render time after this call has returned.
  drawTransform_ = transform;
  drawTransformUpdated_ = (flags & FLAGS_TRANSFORM_DIRTY) != 0;
  renderer->addCommand(&customCommand_);
}

void Label::drawLetters(const Mat4& transform, bool /*transformUpdated*/) {
  if (!textureAtlas_) return;
  // A label with only its own page and no quads has nothing to draw.
  if (pageBatchNodes_.size() == 1 && textureAtlas_->getTotalQuads() == 0) return;
  GLProgram* program = getGLProgram();
  if (!program) return;
  program->use();
  GLStateCache::setBlendFunc(blendFunc_.src, blendFunc_.dst);
  if (labelType_ == LabelType::TTF) {
    // Only TrueType shaders take the text colour as a uniform; other labels carry it only in
    // vertex colour.
    program->setUniform4f(textColorUniform_, textColorF_.r, textColorF_.g, textColorF_.b, textColorF_.a);
  }
  if (effect_ == TextEffect::OUTLINE || effect_ == TextEffect::GLOW) {
    program->setUniform4f(effectColorUniform_, effectColorF_.r, effectColorF_.g, effectColorF_.b,
                          effectColorF_.a);
  }
  // The shadow is drawn first, so the text is drawn over it.
  if (shadowEnabled_ && shadowBlurRadius_ < 1) drawShadowPass();

  program->applyBuiltinUniformsFor(pixelAligned(transform));
  for (Node* child : children_) {
    // Tagged children are letter sprites from getLetter, which write their own quads. Children
    // tagged -1 are skipped.
    if (child->getTag() >= 0) child->updateTransform();
  }
  for (SpriteBatchNode* page : pageBatchNodes_) {
    if (page->getTextureAtlas()) page->getTextureAtlas()->drawQuads();
  }
}

void Label::drawShadowPass() {
  GLProgram* program = getGLProgram();
  // Colour and opacity are switched to the shadow's for this pass and put back afterwards, so the
  // quads are drawn once in the shadow colour and then in the text colour.
  const ColorRGB realColor = realColor_;
  const uint8_t displayedOpacity = displayedOpacity_;
  displayedOpacity_ = static_cast<uint8_t>(shadowOpacity_ * displayedOpacity_);
  setColor(shadowColor_);
  // The shadow is drawn with shadowTransform_ as it is, without pixel snapping.
  program->applyBuiltinUniformsFor(shadowTransform_);
  for (Node* child : children_) child->updateTransform();
  for (SpriteBatchNode* page : pageBatchNodes_) {
    if (page->getTextureAtlas()) page->getTextureAtlas()->drawQuads();
  }
  displayedOpacity_ = displayedOpacity;
  setColor(realColor);
}

void Label::drawSystemFontSprite(Renderer* renderer, uint32_t parentFlags) {
  // The text colour is the fill colour of the rasterised text: a new one needs a new texture. A
  // definition given by the caller brings its own fill colour.
  if (!definitionGiven_ && !(rasterizedTextColor_ == textColor_)) {
    updateContent();
    if (!systemFontSprite_) return;
  }
  if (shadowEnabled_ && !shadowSprite_) {
    // Shares the text sprite's texture, tinted with the shadow colour and placed at the offset in
    // design units.
    shadowSprite_ = Sprite::createFromTexture(systemFontSprite_->getTexture());
    if (shadowSprite_) {
      if (blendFunctionChanged_) shadowSprite_->setBlendFunc(blendFunc_);
      shadowSprite_->setCameraMask(getCameraMask(), true);
      shadowSprite_->setAnchorPoint(Vec2::ZERO);
      shadowSprite_->setColor(shadowColor_);
      shadowSprite_->setOpacity(static_cast<uint8_t>(shadowOpacity_ * displayedOpacity_));
      const float scale = contentScale();
      shadowSprite_->setPosition(shadowOffset_.width / scale, shadowOffset_.height / scale);
      Node::addChild(shadowSprite_, 0, -1);
    }
  }
  // The rasterised text is a texture of whole pixels too: drawn from the nearest pixel, as letters are.
  const Mat4 aligned = pixelAligned(modelViewTransform_);
  if (shadowSprite_) shadowSprite_->visit(renderer, aligned, parentFlags);
  systemFontSprite_->visit(renderer, aligned, parentFlags);
}

// ---------------------------------------------------------------------------------------------
// Colour and blending

void Label::updateColor() {
  if (!textureAtlas_) return;
  // One colour goes on all four vertices of every quad on every page. With opacityModifyRGB_,
  // vertexColor works the opacity into the RGB values.
  const ColorRGBA color = Sprite::vertexColor(displayedColor_, displayedOpacity_, opacityModifyRGB_);
  for (SpriteBatchNode* page : pageBatchNodes_) {
    TextureAtlas* atlas = page->getTextureAtlas();
    if (!atlas || atlas->getTotalQuads() == 0) continue;
    TexturedQuad* quads = atlas->getQuads();
    for (int64_t i = 0, n = atlas->getTotalQuads(); i < n; ++i) {
      quads[i].bl.colors = color;
      quads[i].br.colors = color;
      quads[i].tl.colors = color;
      quads[i].tr.colors = color;
    }
  }
}

void Label::updateDisplayedColor(const ColorRGB& parentColor) {
  // The parent's colour is multiplied in: a real red of 200 under a parent red of 128 gives 200 *
  // 128 / 255 = 100.4, which is stored as 100.
  displayedColor_.r = static_cast<uint8_t>(realColor_.r * parentColor.r / 255.0);
  displayedColor_.g = static_cast<uint8_t>(realColor_.g * parentColor.g / 255.0);
  displayedColor_.b = static_cast<uint8_t>(realColor_.b * parentColor.b / 255.0);
  updateColor();
  if (systemFontSprite_) systemFontSprite_->updateDisplayedColor(displayedColor_);
  if (shadowSprite_) shadowSprite_->updateDisplayedColor(displayedColor_);
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity) {
  // Same product for opacity: 255 under a parent of 128 gives 128.
  displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255.0);
  updateColor();
  if (systemFontSprite_) systemFontSprite_->updateDisplayedOpacity(displayedOpacity_);
  if (shadowSprite_) shadowSprite_->updateDisplayedOpacity(displayedOpacity_);
}

void Label::setOpacityModifyRGB(bool modify) {
  if (modify == opacityModifyRGB_) return;
  opacityModifyRGB_ = modify;
  updateColor();
}

void Label::setCameraMask(uint16_t mask, bool applyChildren) {
  Node::setCameraMask(mask, applyChildren);
  if (systemFontSprite_) systemFontSprite_->setCameraMask(mask, applyChildren);
  if (shadowSprite_) shadowSprite_->setCameraMask(mask, applyChildren);
}

void Label::setBlendFunc(const BlendFunc& blendFunc) {
  blendFunc_ = blendFunc;
  // Remembered so that text and shadow sprites made later get this blend function too.
  blendFunctionChanged_ = true;
  if (systemFontSprite_) systemFontSprite_->setBlendFunc(blendFunc);
  if (shadowSprite_) shadowSprite_->setBlendFunc(blendFunc);
}

}  // namespace mirelo
