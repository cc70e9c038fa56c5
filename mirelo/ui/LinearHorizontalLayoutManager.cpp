/*
 * Places the linear-parameter children from left to right, each one starting where the previous
 * one ended.
 */
#include "mirelo/ui/LinearHorizontalLayoutManager.h"

#include <new>

#include "mirelo/ui/LayoutProtocol.h"
#include "mirelo/ui/LinearLayoutParameter.h"
#include "mirelo/ui/Widget.h"

namespace mirelo::ui {

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create() {
  auto* manager = new (std::nothrow) LinearHorizontalLayoutManager();
  if (manager) manager->autorelease();
  return manager;
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout) {
  const Size layoutSize = layout->getLayoutContentSize();
  float left = 0;
  forEachLinearChild(layout, [&](Widget* child, const LinearLayoutParameter& parameter) {
    const Vec2 anchor = child->getAnchorPoint();
    const Size size = child->getContentSize();
    const Margins& margin = parameter.margins();
    // x puts the child's left side at the running left position, before the left margin is added.
    const float x = left + anchor.x * size.width;
    // Top gravity is the default: layout height 100, child height 20 and anchor 0.5 give y 90;
    // centred gives 50 and bottom gives 10.
    float y = layoutSize.height - (1 - anchor.y) * size.height;
    switch (parameter.gravity()) {
      case LinearLayoutParameter::BOTTOM:
        y = anchor.y * size.height;
        break;
      case LinearLayoutParameter::CENTER_VERTICAL:
        y = layoutSize.height * 0.5f - size.height * (0.5f - anchor.y);
        break;
      default:
        break;
    }
    // The top margin is subtracted whatever the gravity.
    child->setPosition(Vec2(x + margin.left, y - margin.top));
    // The next child starts after this one's right edge plus its right margin.
    left = child->getRightEdge() + margin.right;
  });
}

}  // namespace mirelo::ui
