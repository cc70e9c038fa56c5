#pragma once

#include <cstdint>

#include "mirelo/foundation/Vec2.h"
#include "mirelo/scene/Component.h"

namespace mirelo {
class Node;
}

namespace mirelo::ui {

// A component that keeps its owner's place and size relative to the owner's parent: margins to the
// parent's edges, position and size as fractions of the parent's size, and stretching between the margins.
// reapply sets them again against the parent's current size and then refreshes the owner's children.
class LayoutComponent : public Component {
 public:
  static constexpr const char* kComponentName = "__ui_layout";

  enum HorizontalEdge : int32_t { H_NONE = 0, LEFT = 1, RIGHT = 2, H_CENTER = 3 };
  enum VerticalEdge : int32_t { V_NONE = 0, BOTTOM = 1, TOP = 2, V_CENTER = 3 };

  static LayoutComponent* create();

  // Both percent sizes on or off.
  void setSizeFractionEnabled(bool enabled);
  void setSizeFraction(const Vec2& fraction);
  // Each sets the owner's extent from the parent's (when it has a parent) and measures the margins again.
  void setWidthFraction(float fraction);
  void setHeightFraction(float fraction);
  // The margins from the owner's position, anchor and size within its parent.
  void measureHorizontalMargins();
  void measureVerticalMargins();
  // Places and sizes the owner again against its parent; nothing without an owner with a parent, or while
  // the component is not active.
  void reapply();

  // Every child of the node that has a layout component re-applies it.
  static void refreshChildLayouts(Node* node);

  void setHorizontalEdge(int32_t edge) { horizontalEdge_ = edge; }
  void setVerticalEdge(int32_t edge) { verticalEdge_ = edge; }
  void setLeftMargin(float margin) { leftMargin_ = margin; }
  void setRightMargin(float margin) { rightMargin_ = margin; }
  void setBottomMargin(float margin) { bottomMargin_ = margin; }
  void setTopMargin(float margin) { topMargin_ = margin; }
  void setPercentXEnabled(bool enabled) { percentXEnabled_ = enabled; }
  void setPercentX(float fraction) { percentX_ = fraction; }
  void setPercentYEnabled(bool enabled) { percentYEnabled_ = enabled; }
  void setPercentY(float fraction) { percentY_ = fraction; }
  void setStretchWidth(bool stretch) { stretchWidth_ = stretch; }
  void setStretchHeight(bool stretch) { stretchHeight_ = stretch; }
  void setActive(bool active) { active_ = active; }

  float getLeftMargin() const { return leftMargin_; }
  float getRightMargin() const { return rightMargin_; }
  float getBottomMargin() const { return bottomMargin_; }
  float getTopMargin() const { return topMargin_; }
  float getPercentWidth() const { return percentWidth_; }
  float getPercentHeight() const { return percentHeight_; }
  bool isPercentWidthEnabled() const { return percentWidthEnabled_; }
  bool isPercentHeightEnabled() const { return percentHeightEnabled_; }

 protected:
  LayoutComponent();

 private:
  // One axis of reapply: edge, parent extent, anchor, margins (near and far), percent position, stretch,
  // percent size; position and extent are updated in place.
  struct Axis {
    int32_t edge;
    float parentExtent;
    float anchor;
    float nearMargin;
    float farMargin;
    bool percentPositionEnabled;
    float percentPosition;
    bool stretch;
    bool percentSizeEnabled;
    float percentSize;
  };
  void reapplyAxis(const Axis& axis, float& position, float& extent) const;
  // The owner's extent along one axis as a fraction of its parent's, then that axis's margins again.
  void applyFraction(bool horizontal, float fraction);
  void measureMargins(bool horizontal);

  int32_t horizontalEdge_ = H_NONE;
  int32_t verticalEdge_ = V_NONE;
  float leftMargin_ = 0;
  float rightMargin_ = 0;
  float bottomMargin_ = 0;
  float topMargin_ = 0;
  bool percentXEnabled_ = false;
  float percentX_ = 0;
  bool percentYEnabled_ = false;
  float percentY_ = 0;
  bool stretchWidth_ = false;
  bool stretchHeight_ = false;
  float percentWidth_ = 0;
  bool percentWidthEnabled_ = false;
  float percentHeight_ = 0;
  bool percentHeightEnabled_ = false;
  bool active_ = true;
  bool edgesSuspended_ = false;
};

}  // namespace mirelo::ui
