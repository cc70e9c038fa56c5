#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mirelo/foundation/ColorRGBA.h"
#include "mirelo/foundation/ColorRGBAF.h"
#include "mirelo/foundation/Mat4.h"
#include "mirelo/foundation/Rect.h"
#include "mirelo/foundation/Size.h"
#include "mirelo/foundation/Vec2.h"
#include "mirelo/render/CustomCommand.h"
#include "mirelo/scene/SpriteBatchNode.h"
#include "mirelo/text/LabelProtocol.h"
#include "mirelo/text/LetterDefinition.h"
#include "mirelo/text/SystemFontDefinition.h"
#include "mirelo/text/TextAlignment.h"
#include "mirelo/text/TtfFontConfig.h"

namespace mirelo {

class FontAtlas;
class Sprite;
class Texture2D;

// Where a label's glyphs come from.
enum class LabelType : int32_t {
  TTF = 0,
  BMFONT = 1,
  CHARMAP = 2,
  // The platform rasterises the whole string into one texture.
  STRING_TEXTURE = 3,
};

enum class TextEffect : int32_t {
  NONE = 0,
  OUTLINE = 1,
  // Never stored: the shadow is a flag of its own.
  SHADOW = 2,
  GLOW = 3,
};

// One character position of a label's current text.
struct LaidOutLetter {
  LetterDefinition definition;
  // Top-left corner in the label's space, points.
  Vec2 position;
  // The definition's width and height, points.
  Size size;
  // Index of the letter's quad in its page's texture atlas.
  int32_t atlasIndex = 0;
};

// A node that shows a UTF-8 string, from a TrueType font (glyphs rendered on demand into shared font
// atlases), a bitmap font, a char map, or the platform's system-font rasteriser.
//
// For the three atlas kinds the label is itself the sprite batch node of the atlas's first page and makes
// one more batch node per further page; every letter is one quad, and all quads are drawn by one custom
// command per frame with a shader that tints glyph coverage with the text colour. Layout (line feeds, word
// wrapping, alignment in an optional box) is lazy: setters mark the content dirty and the work runs at the
// next visit or size query.
class Label : public SpriteBatchNode, public LabelProtocol {
 public:
  // A system-font label in "Helvetica" 12 until configured; null when it cannot be allocated.
  static Label* create();
  // A TrueType label; null when the font file does not exist or no atlas can be made for it.
  static Label* createFromFontFile(const std::string& text, const std::string& fontFilePath, float fontSize,
                                   const Size& dimensions = Size::ZERO,
                                   TextHAlignment hAlignment = TextHAlignment::Left,
                                   TextVAlignment vAlignment = TextVAlignment::Top);

  // --- Node ---
  std::string getDescription() const override;
  void setScaleX(float scaleX) override;
  float getScaleX() const override;
  void setScaleY(float scaleY) override;
  float getScaleY() const override;
  void setScale(float scale) override;
  void setScale(float scaleX, float scaleY) override;
  // Lays the label out first when something changed.
  const Size& getContentSize() const override;
  // A label arranges its own children: these do nothing.
  using SpriteBatchNode::addChild;
  void addChild(Node* child, int32_t localZOrder, int32_t tag) override;
  void addChild(Node* child, int32_t localZOrder, const std::string& name) override;
  using SpriteBatchNode::removeChild;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void sortAllChildren() override {}
  using SpriteBatchNode::draw;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  using SpriteBatchNode::visit;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  Rect getBoundingBox() const override;
  void updateDisplayedOpacity(uint8_t parentOpacity) override;
  void updateDisplayedColor(const ColorRGB& parentColor) override;
  void setOpacityModifyRGB(bool modify) override;
  bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }
  void setCameraMask(uint16_t mask, bool applyChildren = true) override;
  void updateColor() override;
  void setBlendFunc(const BlendFunc& blendFunc) override;

  // --- font sources (false, with the label reset to a system-font label, when no atlas can be made) ---
  virtual bool setTtfConfig(const TtfFontConfig& config);
  virtual const TtfFontConfig& getTtfConfig() const { return ttfConfig_; }
  virtual bool setBitmapFontFile(const std::string& fntPath, const Vec2& imageOffset = Vec2::ZERO);
  virtual bool setCharMapFile(const std::string& imagePath, int itemWidth, int itemHeight, int startChar);
  virtual bool setCharMapTexture(Texture2D* texture, int itemWidth, int itemHeight, int startChar);
  virtual bool setCharMapPlist(const std::string& plistPath);

  // --- system font ---
  virtual void setSystemFontName(const std::string& name);
  virtual const std::string& getSystemFontName() const { return systemFontName_; }
  virtual void setSystemFontSize(float size);
  virtual float getSystemFontSize() const { return systemFontSize_; }
  virtual void requestSystemFontRefresh() { systemFontDirty_ = true; }

  // --- text ---
  void setString(const std::string& text) override;
  const std::string& getString() const override { return utf8Text_; }
  // Marks nothing dirty: the colour is a shader uniform (system-font labels rasterise again when drawn).
  virtual void setTextColor(const ColorRGBA& color);

  // --- effects ---
  // The blur is not used: shadows are always sharp.
  virtual void enableShadow(const ColorRGBA& color = ColorRGBA::BLACK, const Size& offset = Size(2, -2),
                            int blurRadius = 0);
  virtual void enableOutline(const ColorRGBA& outlineColor, int outlineSize = -1);
  // TrueType labels only; switches them to a distance-field font.
  virtual void enableGlow(const ColorRGBA& glowColor);
  virtual void disableEffects();

  // --- content ---
  virtual void updateContent();
  // A sprite standing for one letter (made on first request), or null.
  virtual Sprite* getLetter(int index);
  // Used as given, instead of the definition the label builds from its own settings.
  virtual void setSystemFontDefinition(const SystemFontDefinition& definition);
  // Takes over the caller's registry reference of the atlas.
  virtual void setFontAtlas(FontAtlas* atlas, bool distanceField = false, bool useA8Shader = false);
  virtual void layoutLetters();
  virtual void updateProgram();

  // --- box ---
  // Points; a width of 0 means no wrapping, a height of 0 no box height.
  void setDimensions(float width, float height);
  const Size& getDimensions() const { return dimensions_; }
  TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
  TextVAlignment getVerticalAlignment() const { return vAlignment_; }

  // --- state ---
  LabelType getLabelType() const { return labelType_; }
  FontAtlas* getFontAtlas() const { return fontAtlas_; }
  const ColorRGBA& getTextColor() const { return textColor_; }
  TextEffect getEffect() const { return effect_; }
  const ColorRGBA& getEffectColor() const { return effectColor_; }
  int getOutlineSize() const { return outlineSize_; }
  bool isShadowEnabled() const { return shadowEnabled_; }
  bool isDistanceFieldEnabled() const { return distanceField_; }
  float getFontScale() const { return fontScale_; }
  float getLineHeight() const { return lineHeight_; }
  int getLineCount() const { return lineCount_; }
  int getLetterCount() const { return letterCount_; }
  const std::vector<LaidOutLetter>& getLetters() const { return letters_; }
  const std::u16string& getUtf16String() const { return utf16Text_; }
  const std::vector<int32_t>& getKernings() const { return horizontalKernings_; }
  const std::vector<SpriteBatchNode*>& getPageBatchNodes() const { return pageBatchNodes_; }
  Sprite* getSystemFontSprite() const { return systemFontSprite_; }
  Sprite* getShadowSprite() const { return shadowSprite_; }
  const SystemFontDefinition& getSystemFontDefinition() const { return fontDefinition_; }

  // --- layout steps (LabelLayout) ---
  // Stores one placed letter; returns the definition's valid flag.
  bool recordLetter(const Vec2& position, const LetterDefinition& definition, int index);
  // Stores a line feed as a letter entry that is not valid.
  void recordLineBreak(int index);
  // Appends one quad per valid letter to its page's texture atlas.
  void writeLetterQuads();
  void countLines();
  void computeKernings();

 protected:
  Label(FontAtlas* atlas, TextHAlignment hAlignment, TextVAlignment vAlignment, bool distanceField,
        bool useA8Shader);
  ~Label() override;

  void resetToDefaults();
  // The pending font and content updates of a visit or a size query.
  void updatePending();
  void dropFontAtlas();
  void makeSystemFontSprite();
  void drawSystemFontSprite(Renderer* renderer, uint32_t parentFlags);
  void drawLetters(const Mat4& transform, bool transformUpdated);
  void drawShadowPass();
  // Shared by the bitmap-font and char-map setters.
  bool applyAtlasSource(FontAtlas* atlas, LabelType type);
  // The node's own scale: the user's, times the font scale of a distance-field font.
  void applyScale();
  void removeOwnChild(Node* child);

  std::string bitmapFontPath_;
  bool opacityModifyRGB_ = false;
  bool contentDirty_ = false;
  bool systemFontDirty_ = false;
  std::string systemFontName_ = "Helvetica";
  float systemFontSize_ = 12;
  LabelType labelType_ = LabelType::STRING_TEXTURE;
  // The label itself, then one batch node per further page (children, not retained here).
  std::vector<SpriteBatchNode*> pageBatchNodes_;
  FontAtlas* fontAtlas_ = nullptr;  // one registry reference
  std::vector<LaidOutLetter> letters_;
  TtfFontConfig ttfConfig_;
  Sprite* systemFontSprite_ = nullptr;  // a child
  SystemFontDefinition fontDefinition_;
  bool definitionGiven_ = false;
  // The text colour the system-font sprite was last rasterised for.
  ColorRGBA rasterizedTextColor_ = ColorRGBA::WHITE;
  Sprite* reusedLetter_ = nullptr;  // retained
  Rect reusedRect_;
  int letterCount_ = 0;
  float lineHeight_ = 0;
  std::vector<int32_t> horizontalKernings_;
  float maxLineWidth_ = 0;
  Size dimensions_;
  float boxWidth_ = 0;
  float boxHeight_ = 0;
  TextHAlignment hAlignment_ = TextHAlignment::Left;
  TextVAlignment vAlignment_ = TextVAlignment::Top;
  int lineCount_ = -1;
  std::u16string utf16Text_;
  std::string utf8Text_;
  // The UTF-16 form of the UTF-8 text as converted once, before wrapping (which rewrites the UTF-16 text);
  // none when the UTF-8 text does not convert, so the last UTF-16 text stays.
  std::optional<std::u16string> unwrappedUtf16Text_{std::u16string()};
  float fontScale_ = 1.0f;
  // The scale the user asked for, kept apart from the font scale of distance-field fonts.
  float userScaleX_ = 1.0f;
  float userScaleY_ = 1.0f;
  bool distanceField_ = false;
  bool a8Shader_ = false;
  TextEffect effect_ = TextEffect::NONE;
  ColorRGBA effectColor_;
  ColorRGBAF effectColorF_ = ColorRGBAF::BLACK;
  GLint effectColorUniform_ = -1;
  GLint textColorUniform_ = -1;
  CustomCommand customCommand_;
  Mat4 drawTransform_;
  bool drawTransformUpdated_ = false;
  bool shadowDirty_ = false;
  bool shadowEnabled_ = false;
  Size shadowOffset_;
  int shadowBlurRadius_ = 0;
  Mat4 shadowTransform_;
  ColorRGB shadowColor_ = ColorRGB::BLACK;
  float shadowOpacity_ = 0;
  Sprite* shadowSprite_ = nullptr;  // a child
  int outlineSize_ = 0;
  ColorRGBA textColor_ = ColorRGBA::WHITE;
  ColorRGBAF textColorF_ = ColorRGBAF::WHITE;
  bool blendFunctionChanged_ = false;
  bool insideBounds_ = true;

  friend class LabelLayout;
};

}  // namespace mirelo
