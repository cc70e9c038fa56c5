/*
 * Keeps a node placed and sized against its parent through stored margins, fractions and an edge
 * per axis. The fraction setters resize the owner at once and then measure that axis's margins
 * again from where the owner now sits. reapply rebuilds position and size from the stored values,
 * one axis at a time through reapplyAxis, and then walks down to the owner's children so that
 * their components follow the new size.
 */
#include "mirelo/ui/LayoutComponent.h"

#include <algorithm>
#include <new>

#include "mirelo/scene/Node.h"

namespace mirelo::ui {

namespace {

// Whether child layout components follow their parent's refresh; on for the life of the process.
bool refreshEnabled = true;

}  // namespace

LayoutComponent* LayoutComponent::create() {
  auto* component = new (std::nothrow) LayoutComponent();
  if (component && component->init()) {
    component->autorelease();
    return component;
  }
  // Reached when allocation or init fails; deleting a null pointer does nothing, so both failures
  // return null.
  delete component;
  return nullptr;
}

LayoutComponent::LayoutComponent() {
  setName(kComponentName);
}

void LayoutComponent::setSizeFractionEnabled(bool enabled) {
  percentWidthEnabled_ = enabled;
  percentHeightEnabled_ = enabled;
}

void LayoutComponent::setSizeFraction(const Vec2& fraction) {
  setWidthFraction(fraction.x);
  setHeightFraction(fraction.y);
}

void LayoutComponent::setWidthFraction(float fraction) {
  percentWidth_ = fraction;
  applyFraction(true, fraction);
}

void LayoutComponent::setHeightFraction(float fraction) {
  percentHeight_ = fraction;
  applyFraction(false, fraction);
}

void LayoutComponent::applyFraction(bool horizontal, float fraction) {
  if (owner_ == nullptr || owner_->getParent() == nullptr) return;
  const Size& parent = owner_->getParent()->getContentSize();
  Size size = owner_->getContentSize();
  if (horizontal) {
    size.width = parent.width * fraction;
  } else {
    size.height = parent.height * fraction;
  }
  owner_->setContentSize(size);
  measureMargins(horizontal);
}

void LayoutComponent::measureHorizontalMargins() {
  measureMargins(true);
}

void LayoutComponent::measureVerticalMargins() {
  measureMargins(false);
}

void LayoutComponent::measureMargins(bool horizontal) {
  if (owner_ == nullptr || owner_->getParent() == nullptr) return;
  const Size& parent = owner_->getParent()->getContentSize();
  const Size& size = owner_->getContentSize();
  const float extent = horizontal ? parent.width : parent.height;
  const float position = horizontal ? owner_->getPosition().x : owner_->getPosition().y;
  const float anchor = horizontal ? owner_->getAnchorPoint().x : owner_->getAnchorPoint().y;
  const float length = horizontal ? size.width : size.height;
  (horizontal ? leftMargin_ : bottomMargin_) = position - anchor * length;
  (horizontal ? rightMargin_ : topMargin_) = extent - (position + (1 - anchor) * length);
}

void LayoutComponent::reapplyAxis(const Axis& a, float& position, float& extent) const {
  switch (a.edge) {
    case 0:  // none
      // With no edge, stretching still takes the extent from the percent size and the position
      // from the near margin; while edges are suspended, only the enabled percent values apply.
      if (a.stretch && !edgesSuspended_) {
        extent = a.parentExtent * a.percentSize;
        position = a.nearMargin + extent * a.anchor;
      } else {
        if (a.percentPositionEnabled) position = a.parentExtent * a.percentPosition;
        if (a.percentSizeEnabled) extent = a.parentExtent * a.percentSize;
      }
      break;
    case 1:  // left or bottom
      if (edgesSuspended_) break;
      if (a.percentSizeEnabled || a.stretch) extent = a.parentExtent * a.percentSize;
      position = a.nearMargin + extent * a.anchor;
      break;
    case 2:  // right or top
      if (edgesSuspended_) break;
      if (a.percentSizeEnabled || a.stretch) extent = a.parentExtent * a.percentSize;
      // Measured from the far side: parent 100, far margin 10, anchor 0.5 and extent 20 give
      // position 100 - (10 + 10) = 80.
      position = a.parentExtent - (a.farMargin + (1 - a.anchor) * extent);
      break;
    case 3:  // centre
      if (edgesSuspended_) break;
      if (a.stretch) {
        // Fills the space between both margins, clamped at zero when they overlap: parent 100 with
        // margins 10 and 30 gives extent 60 and, at anchor 0.5, position 40.
        extent = std::max(0.0f, a.parentExtent - a.nearMargin - a.farMargin);
        position = a.nearMargin + extent * a.anchor;
      } else {
        if (a.percentSizeEnabled) extent = a.parentExtent * a.percentSize;
        // Unstretched centring places by the percent position whether or not percent position is
        // enabled.
        position = a.parentExtent * a.percentPosition;
      }
      break;
    default:
      break;
  }
}

void LayoutComponent::reapply() {
  if (!active_ || owner_ == nullptr || owner_->getParent() == nullptr) return;
  const Size parent = owner_->getParent()->getContentSize();
  const Vec2 anchor = owner_->getAnchorPoint();
  Size size = owner_->getContentSize();
  Vec2 position = owner_->getPosition();

  // Horizontally the left margin is the near one and the right the far; vertically bottom is near
  // and top is far.
  reapplyAxis({horizontalEdge_, parent.width, anchor.x, leftMargin_, rightMargin_, percentXEnabled_,
               percentX_, stretchWidth_, percentWidthEnabled_, percentWidth_},
              position.x, size.width);
  reapplyAxis({verticalEdge_, parent.height, anchor.y, bottomMargin_, topMargin_, percentYEnabled_, percentY_,
               stretchHeight_, percentHeightEnabled_, percentHeight_},
              position.y, size.height);

  owner_->setPosition(position);
  owner_->setContentSize(size);
  // Each child's reapply calls this again for its own children, so the whole subtree follows; a
  // child whose component is inactive stops the walk below it.
  refreshChildLayouts(owner_);
}

void LayoutComponent::refreshChildLayouts(Node* node) {
  if (!refreshEnabled || node == nullptr) return;
  for (Node* child : node->getChildren()) {
    // A child without the component, or with another component type filed under that name, gives
    // null and is skipped.
    auto* component = dynamic_cast<LayoutComponent*>(child->getComponent(kComponentName));
    if (component && child->getParent()) component->reapply();
  }
}

}  // namespace mirelo::ui
