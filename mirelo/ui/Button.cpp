/*
 * Builds a push button from three nine-slice image renderers and a title label, all kept as
 * protected children. loadTexture records each state's name, source and natural size and marks the
 * state dirty. updateRendererSizes later fits each dirty renderer to the button and keeps its
 * scale, and the three show*State methods use those scales as the base for press zooms. Nine-slice
 * mode and size-from-renderer are tied: enabling nine-slice turns size-from-renderer off and
 * remembers the setting to restore. Title changes resize the button only while its size follows
 * the renderer.
 */
#include "mirelo/ui/Button.h"

#include <algorithm>
#include <new>

#include "mirelo/platform/FileUtils.h"
#include "mirelo/scene/ScaleTo.h"
#include "mirelo/text/Label.h"
#include "mirelo/ui/ObjectFactory.h"
#include "mirelo/ui/Scale9Sprite.h"

namespace mirelo::ui {

MIRELO_UI_REGISTER_WIDGET_TYPE(Button)

namespace {

// Seconds taken by each ScaleTo press animation.
constexpr float kPressDuration = 0.05f;

}  // namespace

Button* Button::create() {
  auto* button = new (std::nothrow) Button();
  // On a failed allocation or init the object is deleted and null returned; otherwise it is
  // autoreleased before being handed out.
  if (button && button->init()) {
    button->autorelease();
    return button;
  }
  delete button;
  return nullptr;
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureSource source) {
  auto* button = new (std::nothrow) Button();
  if (button && button->init(normal, pressed, disabled, source)) {
    button->autorelease();
    return button;
  }
  delete button;
  return nullptr;
}

Button::Button() {
  setTouchEnabled(true);
}

bool Button::init(const std::string& normal, const std::string& pressed, const std::string& disabled,
                  TextureSource source) {
  if (!Widget::init()) return false;
  loadTextures(normal, pressed, disabled, source);
  return true;
}

void Button::initRenderer() {
  for (StateImage& image : images_) {
    image.renderer = Scale9Sprite::create();
    if (image.renderer == nullptr) continue;
    // Renderers start with nine-slice off, matching nineSliceEnabled_'s default; a failed creation
    // leaves that state's renderer null, and the show*State methods then change nothing.
    image.renderer->setNineSliceEnabled(false);
  }
  titleLabel_ = Label::create();
  if (titleLabel_) titleLabel_->setAnchorPoint(Vec2(0.5f, 0.5f));
  for (StateImage& image : images_) {
    // Local z -2 keeps every image below the title, which is added at -1.
    if (image.renderer) addProtectedChild(image.renderer, -2, -1);
  }
  // Over the images.
  if (titleLabel_) addProtectedChild(titleLabel_, -1, -1);
}

// ---------------------------------------------------------------------------------------------
// Images

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureSource source) {
  loadNormalTexture(normal, source);
  loadPressedTexture(pressed, source);
  loadDisabledTexture(disabled, source);
}

void Button::loadNormalTexture(const std::string& name, TextureSource source) {
  loadTexture(NORMAL, name, source);
}

void Button::loadPressedTexture(const std::string& name, TextureSource source) {
  loadTexture(PRESSED, name, source);
}

void Button::loadDisabledTexture(const std::string& name, TextureSource source) {
  loadTexture(DISABLED, name, source);
}

void Button::loadTexture(State state, const std::string& name, TextureSource source) {
  StateImage& image = images_[state];
  // An empty name keeps the state's previous image; a repeated name and source is skipped, so
  // callers such as copyKindProperties can load unconditionally without reloading.
  if (name.empty()) return;
  if (name == image.name && source == image.source) return;
  image.name = name;
  image.source = source;
  if (image.renderer) {
    switch (source) {
      case TextureSource::FILE_PATH:
        image.renderer->initWithFile(name);
        break;
      case TextureSource::FRAME_NAME:
        image.renderer->initWithFrameName(name);
        break;
    }
    // Taken right after loading, before any fitting scale, this natural size is what cap insets
    // are clamped against and what fitting starts from.
    image.textureSize = image.renderer->getContentSize();
  }
  reapplyColorAndOpacity();
  // Loaded before the fit: the renderer size is the normal image's only once it counts as loaded, and with
  // the size following the renderer the button is to take that size, not its title's.
  image.loaded = true;
  if (state == NORMAL) fitContentToTexture(image.textureSize);
  // Makes the next updateRendererSizes refit this renderer.
  image.dirty = true;
}

void Button::setCapInsets(State state, const Rect& capInsets) {
  StateImage& image = images_[state];
  // Clamping uses textureSize, so insets set before the image loads are clamped against the old
  // size. They reach the renderer only while nine-slice is on; otherwise they are stored and
  // applied by setNineSliceEnabled.
  image.capInsets = clampCapInsets(capInsets, image.textureSize);
  if (nineSliceEnabled_ && image.renderer) image.renderer->resetCapInsets(image.capInsets);
}

void Button::setNineSliceEnabled(bool enabled) {
  if (enabled == nineSliceEnabled_) return;
  nineSliceEnabled_ = enabled;
  for (StateImage& image : images_) {
    if (image.renderer) image.renderer->setNineSliceEnabled(enabled);
  }
  // The base setter, so that the setting to come back to is not overwritten on the way.
  if (enabled) {
    // Example: with size-from-renderer on, enabling stores true and turns it off; disabling later
    // restores true.
    savedSizeFromRenderer_ = sizeFromRenderer_;
    Widget::setSizeFromRenderer(false);
  } else {
    Widget::setSizeFromRenderer(savedSizeFromRenderer_);
  }
  // Passes each state's stored insets back through setCapInsets, so renderers now in nine-slice
  // mode receive them.
  for (State state : {NORMAL, PRESSED, DISABLED}) setCapInsets(state, images_[state].capInsets);
  // Forget the look shown, so that the next one is shown again with the new renderers.
  lookState_ = -1;
  setBright(bright_);
  for (StateImage& image : images_) image.dirty = true;
}

void Button::setSizeFromRenderer(bool enabled) {
  // While nine-slice is on, turning size-from-renderer on is ignored and not remembered; turning
  // it off is recorded, so disabling nine-slice later restores off.
  if (nineSliceEnabled_ && enabled) return;
  Widget::setSizeFromRenderer(enabled);
  savedSizeFromRenderer_ = enabled;
}

Node* Button::getRenderer() {
  if (!bright_) return images_[DISABLED].renderer;
  // Look state 0 is normal and 1 is pressed; any other value, including the -1 set by
  // setNineSliceEnabled, gives null.
  switch (lookState_) {
    case 0:
      return images_[NORMAL].renderer;
    case 1:
      return images_[PRESSED].renderer;
    default:
      return nullptr;
  }
}

Size Button::getRendererSize() const {
  // Example: no normal image loaded and a title "OK" gives the title's size; once a normal image
  // is loaded its size wins even if the title is larger.
  if (!images_[NORMAL].loaded && titleLabel_ && !titleLabel_->getString().empty()) {
    return titleLabel_->getContentSize();
  }
  return images_[NORMAL].textureSize;
}

Size Button::getNormalOrTitleSize() const {
  const Size title = titleLabel_ ? titleLabel_->getContentSize() : Size::ZERO;
  const Size normal = images_[NORMAL].renderer ? images_[NORMAL].renderer->getContentSize() : Size::ZERO;
  return Size(std::max(title.width, normal.width), std::max(title.height, normal.height));
}

void Button::onSizeChanged() {
  Widget::onSizeChanged();
  // Recentres the title and marks every image dirty, so the next updateRendererSizes refits all
  // three to the new size.
  if (titleLabel_) titleLabel_->setPosition(Vec2(contentSize_.width * 0.5f, contentSize_.height * 0.5f));
  for (StateImage& image : images_) image.dirty = true;
}

void Button::updateRendererSizes() {
  for (State state : {NORMAL, PRESSED, DISABLED}) {
    StateImage& image = images_[state];
    if (!image.dirty) continue;
    const std::optional<Vec2> scale = fitRenderer(image.renderer, image.textureSize, nineSliceEnabled_);
    // Only normal and pressed scales are kept, as no show method reads the disabled one; without a
    // result the previous scale stays.
    if (scale && state != DISABLED) image.scale = *scale;
    image.dirty = false;
  }
}

// ---------------------------------------------------------------------------------------------
// Looks

void Button::setTitleScale(float scale) {
  if (titleLabel_ == nullptr) return;
  // Stops a running press animation first, so it cannot overwrite the scale set here.
  titleLabel_->stopAllActions();
  titleLabel_->setScaleX(scale);
  titleLabel_->setScaleY(scale);
}

void Button::showNormalState() {
  Scale9Sprite* normal = images_[NORMAL].renderer;
  Scale9Sprite* pressed = images_[PRESSED].renderer;
  Scale9Sprite* disabled = images_[DISABLED].renderer;
  // All three renderers must exist; otherwise the look is left unchanged.
  if (!normal || !pressed || !disabled) return;
  normal->setVisible(true);
  pressed->setVisible(false);
  disabled->setVisible(false);
  normal->setShadeState(0);
  if (images_[PRESSED].loaded) {
    // With a pressed image and zoom off, the press changed no scale, so there is nothing to reset.
    if (!zoomOnPress_) return;
    normal->stopAllActions();
    pressed->stopAllActions();
    normal->setScale(images_[NORMAL].scale.x, images_[NORMAL].scale.y);
    pressed->setScale(images_[PRESSED].scale.x, images_[PRESSED].scale.y);
  } else {
    normal->stopAllActions();
    normal->setScale(images_[NORMAL].scale.x, images_[NORMAL].scale.y);
  }
  setTitleScale(1);
}

void Button::showPressedState() {
  Scale9Sprite* normal = images_[NORMAL].renderer;
  Scale9Sprite* pressed = images_[PRESSED].renderer;
  Scale9Sprite* disabled = images_[DISABLED].renderer;
  if (!normal || !pressed || !disabled) return;
  normal->setShadeState(0);
  if (images_[PRESSED].loaded) {
    normal->setVisible(false);
    pressed->setVisible(true);
    disabled->setVisible(false);
    if (!zoomOnPress_) return;
    normal->stopAllActions();
    pressed->stopAllActions();
    // Example: pressed scale (1, 1) and zoomScale_ 0.1 animate the pressed image to (1.1, 1.1)
    // over 0.05 s, while the hidden normal image is set to that scale at once.
    const Vec2 zoomed(images_[PRESSED].scale.x + zoomScale_, images_[PRESSED].scale.y + zoomScale_);
    pressed->runAction(ScaleTo::create(kPressDuration, zoomed.x, zoomed.y));
    normal->setScale(zoomed.x, zoomed.y);
    if (titleLabel_) {
      titleLabel_->stopAllActions();
      // The title grows to 1 + zoomScale_, for example 1.1, whatever the images' own scales are.
      titleLabel_->runAction(ScaleTo::create(kPressDuration, 1 + zoomScale_, 1 + zoomScale_));
    }
  } else {
    // Without a pressed image the normal one grows at once, whatever the zoom setting says.
    normal->setVisible(true);
    pressed->setVisible(true);
    disabled->setVisible(false);
    normal->stopAllActions();
    // The zoom is added, not multiplied: a normal scale of (2, 1) with zoom 0.1 becomes (2.1,
    // 1.1).
    normal->setScale(images_[NORMAL].scale.x + zoomScale_, images_[NORMAL].scale.y + zoomScale_);
    setTitleScale(1 + zoomScale_);
  }
}

void Button::showDisabledState() {
  Scale9Sprite* normal = images_[NORMAL].renderer;
  Scale9Sprite* pressed = images_[PRESSED].renderer;
  Scale9Sprite* disabled = images_[DISABLED].renderer;
  if (!normal || !pressed || !disabled) return;
  // The disabled image is shown when loaded, else the normal image is shaded grey when loaded;
  // with neither, the normal image stays as it is.
  if (images_[DISABLED].loaded) {
    normal->setVisible(false);
    disabled->setVisible(true);
  } else if (images_[NORMAL].loaded) {
    normal->setShadeState(1);
  }
  pressed->setVisible(false);
  // Both scales return to their fitted values, undoing any press zoom.
  normal->setScale(images_[NORMAL].scale.x, images_[NORMAL].scale.y);
  pressed->setScale(images_[PRESSED].scale.x, images_[PRESSED].scale.y);
}

// ---------------------------------------------------------------------------------------------
// Title

void Button::updateTitleSize() {
  // getRendererSize gives the title's size only while no normal image is loaded, so with a normal
  // image title changes leave the size as it is.
  if (sizeFromRenderer_) setContentSize(getRendererSize());
}

void Button::changeTitleText(const std::string& text) {
  // Unchanged text returns early and avoids a relayout and resize.
  if (titleLabel_ == nullptr || titleLabel_->getString() == text) return;
  titleLabel_->setString(text);
  updateTitleSize();
}

void Button::changeTitleFontSize(float size) {
  if (titleLabel_ == nullptr) return;
  if (titleUsesFontFile_) {
    TtfFontConfig config = titleLabel_->getTtfConfig();
    // A font file takes its size through the TrueType config, truncated to an integer: 12.7
    // becomes 12.
    config.fontSize = static_cast<int32_t>(size);
    titleLabel_->setTtfConfig(config);
  } else {
    titleLabel_->setSystemFontSize(size);
  }
  updateTitleSize();
  // Kept as an integer so changeTitleFontName can reapply the size when switching between font
  // kinds.
  titleFontSize_ = static_cast<int32_t>(size);
}

void Button::changeTitleFontName(const std::string& name) {
  if (titleLabel_ == nullptr) return;
  // Whether the name is an existing file decides the font kind; in both branches the stored size
  // is reapplied to the new font.
  if (FileUtils::getInstance()->fileExists(name)) {
    TtfFontConfig config = titleLabel_->getTtfConfig();
    config.fontFilePath = name;
    config.fontSize = titleFontSize_;
    titleLabel_->setTtfConfig(config);
    titleUsesFontFile_ = true;
  } else {
    titleLabel_->setSystemFontName(name);
    // Switching from a font file back to a system font asks the label to refresh its system font.
    if (titleUsesFontFile_) titleLabel_->requestSystemFontRefresh();
    titleLabel_->setSystemFontSize(static_cast<float>(titleFontSize_));
    titleUsesFontFile_ = false;
  }
  titleFontName_ = name;
  updateTitleSize();
}

// ---------------------------------------------------------------------------------------------
// Cloning

Widget* Button::createCloneInstance() {
  return Button::create();
}

void Button::copyKindProperties(Widget* source) {
  auto* button = dynamic_cast<Button*>(source);
  if (button == nullptr) return;
  savedSizeFromRenderer_ = button->savedSizeFromRenderer_;
  setNineSliceEnabled(button->nineSliceEnabled_);
  for (State state : {NORMAL, PRESSED, DISABLED}) {
    loadTexture(state, button->images_[state].name, button->images_[state].source);
  }
  // Insets are copied after the textures, since setCapInsets clamps against each state's loaded
  // image size.
  for (State state : {NORMAL, PRESSED, DISABLED}) setCapInsets(state, button->images_[state].capInsets);
  if (Label* title = button->titleLabel_) {
    changeTitleText(title->getString());
    changeTitleFontName(button->titleFontName_);
    // The name goes before the size because changeTitleFontName reapplies the stored size, which
    // this call then replaces with the source's.
    changeTitleFontSize(static_cast<float>(button->titleFontSize_));
    if (titleLabel_) {
      ColorRGBA color = title->getTextColor();
      // Only the title's RGB comes from the source; alpha is set to fully opaque.
      color.a = 255;
      titleLabel_->setTextColor(color);
    }
  }
  zoomOnPress_ = button->zoomOnPress_;
  zoomScale_ = button->zoomScale_;
}

}  // namespace mirelo::ui
