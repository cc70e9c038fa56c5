/*
 * Places a layout's widget children by their relative layout parameters. doLayout first gathers
 * the widgets, clearing their placed flags. It then sweeps them repeatedly: computeFinalPosition
 * writes finalX_ and finalY_ for widget_ or reports that the sibling is not placed yet, and
 * applyMargins shifts that result. Both helpers read widget_ and the shared finals, so they must
 * be called in that order for the same widget. All the members are reset when doLayout ends.
 */
#include "mirelo/ui/RelativeLayoutManager.h"

#include <new>

#include "mirelo/scene/Node.h"
#include "mirelo/ui/LayoutProtocol.h"
#include "mirelo/ui/RelativeLayoutParameter.h"
#include "mirelo/ui/Widget.h"

namespace mirelo::ui {

namespace {

// Null for a widget whose parameter is missing or of another kind.
RelativeLayoutParameter* relativeParameterOf(const Widget* widget) {
  return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
}

}  // namespace

RelativeLayoutManager* RelativeLayoutManager::create() {
  auto* manager = new (std::nothrow) RelativeLayoutManager();
  if (manager) manager->autorelease();
  return manager;
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout) {
  const Size layoutSize = layout->getLayoutContentSize();
  for (Node* child : layout->getLayoutElements()) {
    auto* widget = dynamic_cast<Widget*>(child);
    if (widget == nullptr) continue;
    // A parameter of another kind says nothing about a relative place: the widget stays where it is.
    RelativeLayoutParameter* parameter = relativeParameterOf(widget);
    if (parameter == nullptr) continue;
    // Flags left over from an earlier pass would let a widget be placed against a sibling that has
    // not moved yet in this one.
    parameter->setPlaced(false);
    ++widgetsLeft_;
    widgets_.pushBack(widget);
  }

  // One sweep per widget covers the longest chain. Take A anchored to B and B to C, listed A, B,
  // C: sweep 1 places only C, sweep 2 places B, and sweep 3 places A. Widgets whose siblings form
  // a cycle are never placed and keep their old position.
  const std::size_t sweeps = widgets_.size();
  for (std::size_t sweep = 0; sweep < sweeps && widgetsLeft_ > 0; ++sweep) {
    for (Widget* widget : widgets_) {
      RelativeLayoutParameter* parameter = relativeParameterOf(widget);
      if (parameter == nullptr || parameter->isPlaced()) continue;
      widget_ = widget;
      // False means the sibling has no place yet; the widget stays unplaced and is tried again in
      // the next sweep.
      if (!computeFinalPosition(layoutSize)) continue;
      applyMargins();
      widget->setPosition(Vec2(finalX_, finalY_));
      parameter->setPlaced(true);
      --widgetsLeft_;
    }
  }
  // The lists and pointers are emptied so the next pass starts from nothing.
  widgets_.clear();
  widgetsLeft_ = 0;
  widget_ = nullptr;
  siblingParameter_ = nullptr;
}

Widget* RelativeLayoutManager::findSibling(const RelativeLayoutParameter* parameter) const {
  const std::string& name = parameter->anchorSiblingName();
  // An empty anchor name matches no widget, even one whose own name is empty.
  if (name.empty()) return nullptr;
  // Only widgets gathered in this pass are searched, and the first one in child order with the
  // matching own name wins.
  for (Widget* widget : widgets_) {
    RelativeLayoutParameter* other = relativeParameterOf(widget);
    if (other && other->ownName() == name) return widget;
  }
  return nullptr;
}

bool RelativeLayoutManager::computeFinalPosition(const Size& layoutSize) {
  const RelativeLayoutParameter* parameter = relativeParameterOf(widget_);
  const Vec2 a = widget_->getAnchorPoint();
  const float w = widget_->getContentSize().width;
  const float h = widget_->getContentSize().height;
  const float lw = layoutSize.width;
  const float lh = layoutSize.height;
  finalX_ = 0;
  finalY_ = 0;

  const int32_t alignment = parameter->alignment();
  Widget* sibling = nullptr;
  // Alignments 10 to 21 are the sibling-relative ones.
  if (alignment >= RelativeLayoutParameter::ABOVE_LEFT_ALIGN &&
      alignment <= RelativeLayoutParameter::BELOW_RIGHT_ALIGN) {
    sibling = findSibling(parameter);
    // A named sibling that is not found counts as placed, with the position left at the origin
    // before margins.
    if (sibling == nullptr) return true;
    siblingParameter_ = relativeParameterOf(sibling);
    // The sibling must already be placed, because its edges are read below.
    if (siblingParameter_ == nullptr || !siblingParameter_->isPlaced()) return false;
  }

  // Placements against the layout, then against the sibling's edges.
  const float left = a.x * w;
  const float centreX = lw * 0.5f - w * (0.5f - a.x);
  const float right = lw - (1 - a.x) * w;
  const float top = lh - (1 - a.y) * h;
  const float centreY = lh * 0.5f - h * (0.5f - a.y);
  const float bottom = a.y * h;
  switch (alignment) {
    case RelativeLayoutParameter::NONE:
    case RelativeLayoutParameter::PARENT_TOP_LEFT:
      finalX_ = left, finalY_ = top;
      return true;
    case RelativeLayoutParameter::PARENT_TOP_CENTER_HORIZONTAL:
      finalX_ = centreX, finalY_ = top;
      return true;
    case RelativeLayoutParameter::PARENT_TOP_RIGHT:
      finalX_ = right, finalY_ = top;
      return true;
    case RelativeLayoutParameter::PARENT_LEFT_CENTER_VERTICAL:
      finalX_ = left, finalY_ = centreY;
      return true;
    case RelativeLayoutParameter::CENTER_IN_PARENT:
      finalX_ = centreX, finalY_ = centreY;
      return true;
    case RelativeLayoutParameter::PARENT_RIGHT_CENTER_VERTICAL:
      finalX_ = right, finalY_ = centreY;
      return true;
    case RelativeLayoutParameter::PARENT_LEFT_BOTTOM:
      finalX_ = left, finalY_ = bottom;
      return true;
    case RelativeLayoutParameter::PARENT_BOTTOM_CENTER_HORIZONTAL:
      finalX_ = centreX, finalY_ = bottom;
      return true;
    case RelativeLayoutParameter::PARENT_RIGHT_BOTTOM:
      finalX_ = right, finalY_ = bottom;
      return true;
    default:
      break;
  }
  // Only an alignment outside both tables reaches here without a sibling; it keeps the origin.
  if (sibling == nullptr) return true;  // an alignment beyond the table

  const float rLeft = sibling->getLeftEdge();
  const float rRight = sibling->getRightEdge();
  const float rBottom = sibling->getBottomEdge();
  const float rTop = sibling->getTopEdge();
  const float rw = sibling->getContentSize().width;
  const float rh = sibling->getContentSize().height;
  // These place the widget against the sibling's edges. For example, above = rTop + a.y * h puts
  // the widget's bottom edge on the sibling's top edge, and leftOf puts its right edge on the
  // sibling's left edge. alignCentreX centres the widget on the sibling: with rLeft 10, rw 60, w
  // 20 and anchor x 0, it gives 10 + 30 - 10 = 30.
  const float alignLeft = rLeft + a.x * w;
  const float alignCentreX = rLeft + rw * 0.5f + a.x * w - w * 0.5f;
  const float alignRight = rRight - (1 - a.x) * w;
  const float alignTop = rTop - (1 - a.y) * h;
  const float alignCentreY = rBottom + rh * 0.5f + a.y * h - h * 0.5f;
  const float alignBottom = rBottom + a.y * h;
  const float above = rTop + a.y * h;
  const float below = rBottom - (1 - a.y) * h;
  const float leftOf = rLeft - (1 - a.x) * w;
  const float rightOf = rRight + a.x * w;
  switch (alignment) {
    case RelativeLayoutParameter::ABOVE_LEFT_ALIGN:
      finalX_ = alignLeft, finalY_ = above;
      break;
    case RelativeLayoutParameter::ABOVE_CENTER:
      finalX_ = alignCentreX, finalY_ = above;
      break;
    case RelativeLayoutParameter::ABOVE_RIGHT_ALIGN:
      finalX_ = alignRight, finalY_ = above;
      break;
    case RelativeLayoutParameter::LEFT_OF_TOP_ALIGN:
      finalX_ = leftOf, finalY_ = alignTop;
      break;
    case RelativeLayoutParameter::LEFT_OF_CENTER:
      finalX_ = leftOf, finalY_ = alignCentreY;
      break;
    case RelativeLayoutParameter::LEFT_OF_BOTTOM_ALIGN:
      finalX_ = leftOf, finalY_ = alignBottom;
      break;
    case RelativeLayoutParameter::RIGHT_OF_TOP_ALIGN:
      finalX_ = rightOf, finalY_ = alignTop;
      break;
    case RelativeLayoutParameter::RIGHT_OF_CENTER:
      finalX_ = rightOf, finalY_ = alignCentreY;
      break;
    case RelativeLayoutParameter::RIGHT_OF_BOTTOM_ALIGN:
      finalX_ = rightOf, finalY_ = alignBottom;
      break;
    case RelativeLayoutParameter::BELOW_LEFT_ALIGN:
      finalX_ = alignLeft, finalY_ = below;
      break;
    case RelativeLayoutParameter::BELOW_CENTER:
      finalX_ = alignCentreX, finalY_ = below;
      break;
    case RelativeLayoutParameter::BELOW_RIGHT_ALIGN:
      finalX_ = alignRight, finalY_ = below;
      break;
    default:
      break;
  }
  return true;
}

// Shifts the final position by the margins on the sides the widget is pushed against. For
// PARENT_RIGHT_BOTTOM with margins right 10 and bottom 5, an x of 180 becomes 170 and y rises by
// 5.
void RelativeLayoutManager::applyMargins() {
  const RelativeLayoutParameter* parameter = relativeParameterOf(widget_);
  const Margins& m = parameter->margins();
  // Which margins move the widget: those on the sides it is pushed against.
  bool addLeft = false, subRight = false, subTop = false, addBottom = false;
  switch (parameter->alignment()) {
    case RelativeLayoutParameter::NONE:
    case RelativeLayoutParameter::PARENT_TOP_LEFT:
    // Right of a sibling, its left margin keeps it off the sibling, and its top margin lowers it
    // from the aligned top edge.
    case RelativeLayoutParameter::RIGHT_OF_TOP_ALIGN:
      addLeft = subTop = true;
      break;
    case RelativeLayoutParameter::PARENT_TOP_CENTER_HORIZONTAL:
    // Below a sibling, the top margin is the gap between the two.
    case RelativeLayoutParameter::BELOW_CENTER:
      subTop = true;
      break;
    case RelativeLayoutParameter::PARENT_TOP_RIGHT:
    case RelativeLayoutParameter::LEFT_OF_TOP_ALIGN:
      subRight = subTop = true;
      break;
    case RelativeLayoutParameter::PARENT_LEFT_CENTER_VERTICAL:
    case RelativeLayoutParameter::RIGHT_OF_CENTER:
      addLeft = true;
      break;
    case RelativeLayoutParameter::PARENT_RIGHT_CENTER_VERTICAL:
    case RelativeLayoutParameter::LEFT_OF_CENTER:
      subRight = true;
      break;
    case RelativeLayoutParameter::PARENT_LEFT_BOTTOM:
    case RelativeLayoutParameter::RIGHT_OF_BOTTOM_ALIGN:
      addLeft = addBottom = true;
      break;
    case RelativeLayoutParameter::PARENT_BOTTOM_CENTER_HORIZONTAL:
    // Above a sibling, the bottom margin is the gap between the two.
    case RelativeLayoutParameter::ABOVE_CENTER:
      addBottom = true;
      break;
    case RelativeLayoutParameter::PARENT_RIGHT_BOTTOM:
    case RelativeLayoutParameter::LEFT_OF_BOTTOM_ALIGN:
      subRight = addBottom = true;
      break;
    case RelativeLayoutParameter::ABOVE_LEFT_ALIGN:
      addBottom = addLeft = true;
      break;
    case RelativeLayoutParameter::ABOVE_RIGHT_ALIGN:
      addBottom = subRight = true;
      break;
    case RelativeLayoutParameter::BELOW_LEFT_ALIGN:
      subTop = addLeft = true;
      break;
    case RelativeLayoutParameter::BELOW_RIGHT_ALIGN:
      subTop = subRight = true;
      break;
    default:  // centred in the layout, and alignments beyond the table
      break;
  }
  if (addLeft) finalX_ += m.left;
  if (subRight) finalX_ -= m.right;
  if (subTop) finalY_ -= m.top;
  if (addBottom) finalY_ += m.bottom;
}

}  // namespace mirelo::ui
