#pragma once

#include <string>

#include "mirelo/foundation/Rect.h"
#include "mirelo/ui/Widget.h"

namespace mirelo::ui {

class Scale9Sprite;

// A widget that shows one image, from a file or from a frame of the sprite-frame cache, drawn by one
// nine-slice renderer centred in the view. By default the view takes the image's size; given another size
// it scales the image to it, or, with nine-slice drawing on, stretches it by slices.
class ImageView : public Widget {
 public:
  // A view without an image.
  static ImageView* create();
  // A view showing the image; a missing image leaves it empty and zero-sized.
  static ImageView* create(const std::string& fileName, TextureSource source = TextureSource::FILE_PATH);

  std::string getDescription() const override { return "ImageView"; }
  bool init() override;
  void setSizeFromRenderer(bool enabled) override;
  Node* getRenderer() override;
  Size getRendererSize() const override { return imageTextureSize_; }
  void onSizeChanged() override;
  void initRenderer() override;
  void updateRendererSizes() override;
  Widget* createCloneInstance() override;
  void copyKindProperties(Widget* source) override;

  // The widget's init, then the image; true whatever the load did.
  virtual bool init(const std::string& fileName, TextureSource source);

  // Replaces the image; an empty name, or the name and source already shown, change nothing.
  void loadImage(const std::string& fileName, TextureSource source = TextureSource::FILE_PATH);
  void setNineSliceEnabled(bool enabled);
  bool isNineSliceEnabled() const { return nineSliceEnabled_; }
  // Insets wider (or taller) than the image are dropped on that axis.
  void setImageCapInsets(const Rect& capInsets);
  const Rect& getImageCapInsets() const { return capInsets_; }

  const std::string& getTextureName() const { return textureName_; }
  TextureSource getTextureSource() const { return textureSource_; }
  const Size& getImageTextureSize() const { return imageTextureSize_; }
  Scale9Sprite* getImageRenderer() const { return imageRenderer_; }

 protected:
  ImageView() = default;

  bool nineSliceEnabled_ = false;
  bool savedSizeFromRenderer_ = true;
  Rect capInsets_;
  Scale9Sprite* imageRenderer_ = nullptr;  // a protected child
  std::string textureName_;
  TextureSource textureSource_ = TextureSource::FILE_PATH;
  Size imageTextureSize_;
  bool rendererDirty_ = true;
};

}  // namespace mirelo::ui
