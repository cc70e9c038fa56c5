/*
 * Runs a layout manager's placement callback over the container's children that carry a linear
 * parameter, and skips all other children.
 */
#include "mirelo/ui/LayoutManager.h"

#include "mirelo/scene/Node.h"
#include "mirelo/ui/LayoutProtocol.h"
#include "mirelo/ui/LinearLayoutParameter.h"
#include "mirelo/ui/Widget.h"

namespace mirelo::ui {

void LayoutManager::forEachLinearChild(
    LayoutProtocol* layout, const std::function<void(Widget*, const LinearLayoutParameter&)>& place) {
  // A copy: placing a child may reorder the children.
  const Vector<Node*> children = layout->getLayoutElements();
  for (Node* child : children) {
    auto* widget = dynamic_cast<Widget*>(child);
    // A child that is not a widget, or a widget whose parameter is null or of another kind, is
    // skipped.
    auto* parameter = widget ? dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter()) : nullptr;
    if (parameter) place(widget, *parameter);
  }
}

}  // namespace mirelo::ui
