#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "mirelo/foundation/Rect.h"
#include "mirelo/ui/Widget.h"

namespace mirelo {
class Label;
}

namespace mirelo::ui {

class Scale9Sprite;

// The push button: a normal, a pressed and a disabled image, each drawn by its own nine-slice renderer,
// and a text title drawn over them. It takes touches from the start. While held it shows the pressed
// image, or, without one, the normal image enlarged by the zoom scale; when not bright it shows the
// disabled image, or, without one, the normal image in grey. By default the button takes the normal
// image's size and scales each image to it.
class Button : public Widget {
 public:
  // The button's states, in the order of their images.
  enum State : int { NORMAL = 0, PRESSED = 1, DISABLED = 2 };

  // A button without images.
  static Button* create();
  // A button with the named images; an empty name leaves that state without an image.
  static Button* create(const std::string& normal, const std::string& pressed = "",
                        const std::string& disabled = "", TextureSource source = TextureSource::FILE_PATH);

  std::string getDescription() const override { return "Button"; }
  bool init() override { return Widget::init(); }
  void setSizeFromRenderer(bool enabled) override;
  // The renderer of the look shown: the disabled one when not bright, else by look state (null for none).
  Node* getRenderer() override;
  // The normal image's size, or the title's when there is no normal image but a title.
  Size getRendererSize() const override;
  void onSizeChanged() override;
  void initRenderer() override;
  void showNormalState() override;
  void showPressedState() override;
  void showDisabledState() override;
  void updateRendererSizes() override;
  Widget* createCloneInstance() override;
  void copyKindProperties(Widget* source) override;

  virtual void setNineSliceEnabled(bool enabled);
  // The widget's init, then the three images; false only when the widget's init fails.
  virtual bool init(const std::string& normal, const std::string& pressed, const std::string& disabled,
                    TextureSource source);
  virtual Size getNormalTextureSize() const { return images_[NORMAL].textureSize; }
  // Per axis, the larger of the title's size and the normal renderer's.
  virtual Size getNormalOrTitleSize() const;

  // The three loads in order; a name and source already loaded for a state change nothing for it.
  void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                    TextureSource source = TextureSource::FILE_PATH);
  void loadNormalTexture(const std::string& name, TextureSource source = TextureSource::FILE_PATH);
  void loadPressedTexture(const std::string& name, TextureSource source = TextureSource::FILE_PATH);
  void loadDisabledTexture(const std::string& name, TextureSource source = TextureSource::FILE_PATH);
  // Insets that do not fit the state's image are dropped on that axis.
  void setNormalCapInsets(const Rect& capInsets) { setCapInsets(NORMAL, capInsets); }
  void setPressedCapInsets(const Rect& capInsets) { setCapInsets(PRESSED, capInsets); }
  void setDisabledCapInsets(const Rect& capInsets) { setCapInsets(DISABLED, capInsets); }
  bool isNineSliceEnabled() const { return nineSliceEnabled_; }

  void changeTitleText(const std::string& text);
  // A name that is an existing file is a TrueType font; any other name a system font.
  void changeTitleFontName(const std::string& name);
  void changeTitleFontSize(float size);
  const std::string& getTitleFontName() const { return titleFontName_; }
  int32_t getTitleFontSize() const { return titleFontSize_; }
  Label* getTitleLabel() const { return titleLabel_; }

  // Animates the press (to the pressed image's scale plus the zoom scale) instead of switching at once.
  void setZoomOnPress(bool zoom) { zoomOnPress_ = zoom; }
  bool isZoomOnPress() const { return zoomOnPress_; }
  void setZoomScale(float scale) { zoomScale_ = scale; }
  float getZoomScale() const { return zoomScale_; }

  Scale9Sprite* getStateRenderer(State state) const { return images_[state].renderer; }
  const std::string& getTextureName(State state) const { return images_[state].name; }
  bool isTextureLoaded(State state) const { return images_[state].loaded; }
  const Rect& getCapInsets(State state) const { return images_[state].capInsets; }
  // The scale that fits the state's image to the button (normal and pressed only).
  const Vec2& getStateScale(State state) const { return images_[state].scale; }

 protected:
  Button();

 private:
  // One state's image and what is known about it.
  struct StateImage {
    Scale9Sprite* renderer = nullptr;  // a protected child
    std::string name;
    TextureSource source = TextureSource::FILE_PATH;
    Size textureSize;
    Rect capInsets;
    bool loaded = false;
    bool dirty = true;
    Vec2 scale{1, 1};
  };

  void loadTexture(State state, const std::string& name, TextureSource source);
  void setCapInsets(State state, const Rect& capInsets);
  void updateTitleSize();
  void setTitleScale(float scale);

  std::array<StateImage, 3> images_;
  Label* titleLabel_ = nullptr;  // a protected child
  float zoomScale_ = 0.1f;
  bool savedSizeFromRenderer_ = true;
  bool nineSliceEnabled_ = false;
  bool zoomOnPress_ = false;
  std::string titleFontName_ = "Thonburi";
  int32_t titleFontSize_ = 10;
  bool titleUsesFontFile_ = false;
};

}  // namespace mirelo::ui
