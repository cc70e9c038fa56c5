#pragma once

#include "mirelo/foundation/Ref.h"

namespace mirelo::ui {

class LayoutProtocol;

// Places the children of a layout for one layout pass.
class LayoutManager : public Ref {
 public:
  virtual void doLayout(LayoutProtocol* layout) = 0;
};

}  // namespace mirelo::ui
