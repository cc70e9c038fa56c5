#pragma once

#include "mirelo/foundation/Size.h"
#include "mirelo/foundation/Vector.h"

namespace mirelo {
class Node;
}

namespace mirelo::ui {

class LayoutManager;

// What a layout manager sees of the container it places children in.
class LayoutProtocol {
 public:
  virtual ~LayoutProtocol() = default;
  virtual LayoutManager* createLayoutManager() = 0;
  virtual Size getLayoutContentSize() const = 0;
  virtual const Vector<Node*>& getLayoutElements() const = 0;
  virtual void doLayout() = 0;
};

}  // namespace mirelo::ui
