/*
 * Lays children out in one column from the layout's top edge downwards. The first child's top edge
 * starts at the layout's height, and each later child starts at the previous child's bottom edge
 * less its bottom margin. Gravity only chooses the horizontal place.
 */
#include "mirelo/ui/LinearVerticalLayoutManager.h"

#include <new>

#include "mirelo/ui/LayoutProtocol.h"
#include "mirelo/ui/LinearLayoutParameter.h"
#include "mirelo/ui/Widget.h"

namespace mirelo::ui {

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create() {
  auto* manager = new (std::nothrow) LinearVerticalLayoutManager();
  if (manager) manager->autorelease();
  return manager;
}

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout) {
  const Size layoutSize = layout->getLayoutContentSize();
  float top = layoutSize.height;
  // top holds the next free y. Take a layout 100 high and a child 20 high with anchor y 0.5 and
  // margins top 5, bottom 3: y = 100 - 10 = 90, the child is set at 85, and the next top is 85 -
  // 10 - 3 = 72.
  forEachLinearChild(layout, [&](Widget* child, const LinearLayoutParameter& parameter) {
    const Vec2 anchor = child->getAnchorPoint();
    const Size size = child->getContentSize();
    const Margins& margin = parameter.margins();
    // The default puts the child's left edge at 0. margin.left is still added below for every
    // gravity, RIGHT included.
    float x = anchor.x * size.width;
    switch (parameter.gravity()) {
      case LinearLayoutParameter::RIGHT:
        x = layoutSize.width - (1 - anchor.x) * size.width;
        break;
      case LinearLayoutParameter::CENTER_HORIZONTAL:
        x = layoutSize.width * 0.5f - size.width * (0.5f - anchor.x);
        break;
      default:
        break;
    }
    const float y = top - (1 - anchor.y) * size.height;
    child->setPosition(Vec2(x + margin.left, y - margin.top));
    top = child->getPosition().y - anchor.y * size.height - margin.bottom;
  });
}

}  // namespace mirelo::ui
