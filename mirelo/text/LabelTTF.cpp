/*
 * Wraps one Label child and forwards text, font, box size, blending and flips to it, so this node
 * is placed and tinted while the label does the text work. Setters that can change the label's
 * laid-out size raise contentDirty_. visit copies the label's size to this node before drawing
 * only while that flag is up, while getContentSize and getBoundingBox copy it on every call. With
 * colour and opacity cascading, a tint given to this node reaches the label.
 */
#include "mirelo/text/LabelTTF.h"

#include <cstdio>
#include <new>

#include "mirelo/text/Label.h"

namespace mirelo {

LabelTTF* LabelTTF::create() {
  auto* node = new (std::nothrow) LabelTTF();
  if (!node) return nullptr;
  node->autorelease();
  return node;
}

// The label is anchored at its lower-left corner, so at this node's origin it covers exactly this
// node's content box, while this node itself is centred on its position.
LabelTTF::LabelTTF() {
  label_ = Label::create();
  if (label_) {
    label_->setAnchorPoint(Vec2::ZERO);
    addChild(label_);
  }
  setAnchorPoint(Vec2(0.5f, 0.5f));
  contentDirty_ = false;
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
}

LabelTTF::~LabelTTF() = default;

// Called from const getters, so the cast is needed to write the size and clear the flag; without a
// label the flag is still cleared and the size is left as it was.
void LabelTTF::syncContentSize() const {
  auto* self = const_cast<LabelTTF*>(this);
  if (label_) self->Node::setContentSize(label_->getContentSize());
  self->contentDirty_ = false;
}

const Size& LabelTTF::getContentSize() const {
  syncContentSize();
  return Node::getContentSize();
}

Rect LabelTTF::getBoundingBox() const {
  syncContentSize();
  return Node::getBoundingBox();
}

void LabelTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (contentDirty_) syncContentSize();
  Node::visit(renderer, parentTransform, parentFlags);
}

void LabelTTF::setString(const std::string& text) {
  if (label_) label_->setString(text);
  contentDirty_ = true;
}

const std::string& LabelTTF::getString() const {
  // A static empty string keeps the returned reference valid after the call when there is no
  // label.
  static const std::string empty;
  return label_ ? label_->getString() : empty;
}

void LabelTTF::setDimensions(const Size& dimensions) {
  if (label_) label_->setDimensions(dimensions.width, dimensions.height);
  contentDirty_ = true;
}

void LabelTTF::setFontSize(float size) {
  if (label_) label_->setSystemFontSize(size);
  contentDirty_ = true;
}

void LabelTTF::setFontName(const std::string& name) {
  if (label_) label_->setSystemFontName(name);
  contentDirty_ = true;
}

void LabelTTF::setBlendFunc(const BlendFunc& blendFunc) {
  if (label_) label_->setBlendFunc(blendFunc);
}

const BlendFunc& LabelTTF::getBlendFunc() const {
  static const BlendFunc none;
  return label_ ? label_->getBlendFunc() : none;
}

void LabelTTF::setFlippedX(bool flipped) {
  // The scale becomes exactly -1 or 1, replacing any other scale the label had on that axis.
  if (label_) label_->setScaleX(flipped ? -1.0f : 1.0f);
}

void LabelTTF::setFlippedY(bool flipped) {
  if (label_) label_->setScaleY(flipped ? -1.0f : 1.0f);
}

std::string LabelTTF::getDescription() const {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "<LabelTTF | FontName = %s, FontSize = %f, Label = '",
                label_ ? label_->getSystemFontName().c_str() : "",
                label_ ? label_->getSystemFontSize() : 0.0f);
  return buffer + getString() + "'>";
}

}  // namespace mirelo
