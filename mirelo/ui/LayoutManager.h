#pragma once

#include <functional>

#include "mirelo/foundation/Ref.h"

namespace mirelo::ui {

class LayoutProtocol;
class LinearLayoutParameter;
class Widget;

// Places the children of a layout for one layout pass.
class LayoutManager : public Ref {
 public:
  virtual void doLayout(LayoutProtocol* layout) = 0;

 protected:
  // Calls place, in child order, for each child that is a widget whose current layout parameter is a
  // linear one; the other children are left where they are.
  static void forEachLinearChild(LayoutProtocol* layout,
                                 const std::function<void(Widget*, const LinearLayoutParameter&)>& place);
};

}  // namespace mirelo::ui
