/*
 * Builds image widgets in two phases: allocation that cannot throw, then init, returning an
 * autoreleased view or null. An image is loaded into a single Scale9Sprite renderer. The view
 * remembers the image's name, source, texture size and cap insets, so nine-slice toggles and
 * clones can replay them. Changes that affect size only set rendererDirty_; updateRendererSizes
 * later fits the renderer once and clears the flag.
 */
#include "mirelo/ui/ImageView.h"

#include <new>

#include "mirelo/ui/ObjectFactory.h"
#include "mirelo/ui/Scale9Sprite.h"

namespace mirelo::ui {

MIRELO_UI_REGISTER_WIDGET_TYPE(ImageView)

ImageView* ImageView::create() {
  // A failed init deletes the half-built view and yields null; on success the autorelease pool
  // owns the view.
  auto* view = new (std::nothrow) ImageView();
  if (view && view->init()) {
    view->autorelease();
    return view;
  }
  delete view;
  return nullptr;
}

ImageView* ImageView::create(const std::string& fileName, TextureSource source) {
  auto* view = new (std::nothrow) ImageView();
  if (view && view->init(fileName, source)) {
    view->autorelease();
    return view;
  }
  delete view;
  return nullptr;
}

bool ImageView::init() {
  if (!Widget::init()) return false;
  textureSource_ = TextureSource::FILE_PATH;
  return true;
}

bool ImageView::init(const std::string& fileName, TextureSource source) {
  if (!Widget::init()) return false;
  loadImage(fileName, source);
  return true;
}

void ImageView::initRenderer() {
  imageRenderer_ = Scale9Sprite::create();
  if (imageRenderer_ == nullptr) return;
  imageRenderer_->setNineSliceEnabled(false);
  addProtectedChild(imageRenderer_, -1, -1);
}

Node* ImageView::getRenderer() {
  return imageRenderer_;
}

void ImageView::loadImage(const std::string& fileName, TextureSource source) {
  if (fileName.empty()) return;
  // The remembered name starts empty, so the first non-empty load always gets past this check.
  if (fileName == textureName_ && source == textureSource_) return;
  textureName_ = fileName;
  textureSource_ = source;
  if (imageRenderer_) {
    switch (source) {
      case TextureSource::FILE_PATH:
        imageRenderer_->initWithFile(fileName);
        break;
      case TextureSource::FRAME_NAME:
        imageRenderer_->initWithFrameName(fileName);
        break;
    }
    // The texture size is read back from the renderer after loading; with no renderer it keeps its
    // previous value.
    imageTextureSize_ = imageRenderer_->getContentSize();
  }
  reapplyColorAndOpacity();
  fitContentToTexture(imageTextureSize_);
  rendererDirty_ = true;
}

void ImageView::setNineSliceEnabled(bool enabled) {
  if (enabled == nineSliceEnabled_) return;
  nineSliceEnabled_ = enabled;
  if (imageRenderer_) imageRenderer_->setNineSliceEnabled(enabled);
  // The base setter, so that the setting to come back to is not overwritten on the way.
  if (enabled) {
    // Sizing from the renderer is forced off while nine-slice is on, and the earlier setting comes
    // back when nine-slice goes off.
    savedSizeFromRenderer_ = sizeFromRenderer_;
    Widget::setSizeFromRenderer(false);
  } else {
    Widget::setSizeFromRenderer(savedSizeFromRenderer_);
  }
  // Insets are reapplied here because setImageCapInsets pushes them to the renderer only while
  // nine-slice is on.
  setImageCapInsets(capInsets_);
  rendererDirty_ = true;
}

void ImageView::setImageCapInsets(const Rect& capInsets) {
  capInsets_ = clampCapInsets(capInsets, imageTextureSize_);
  if (nineSliceEnabled_ && imageRenderer_) imageRenderer_->resetCapInsets(capInsets_);
}

void ImageView::setSizeFromRenderer(bool enabled) {
  // Enabling is ignored under nine-slice, and the stored setting stays as it was; disabling is
  // applied and remembered.
  if (nineSliceEnabled_ && enabled) return;
  Widget::setSizeFromRenderer(enabled);
  savedSizeFromRenderer_ = enabled;
}

void ImageView::onSizeChanged() {
  Widget::onSizeChanged();
  rendererDirty_ = true;
}

void ImageView::updateRendererSizes() {
  if (!rendererDirty_) return;
  fitRenderer(imageRenderer_, imageTextureSize_, nineSliceEnabled_);
  rendererDirty_ = false;
}

Widget* ImageView::createCloneInstance() {
  return ImageView::create();
}

void ImageView::copyKindProperties(Widget* source) {
  auto* view = dynamic_cast<ImageView*>(source);
  if (view == nullptr) return;
  savedSizeFromRenderer_ = view->savedSizeFromRenderer_;
  setNineSliceEnabled(view->nineSliceEnabled_);
  // The image loads before the insets are set, since the insets are clamped against the texture
  // size that the load sets.
  loadImage(view->textureName_, view->textureSource_);
  setImageCapInsets(view->capInsets_);
}

}  // namespace mirelo::ui
