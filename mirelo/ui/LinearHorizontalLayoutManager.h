#pragma once

#include "mirelo/ui/LayoutManager.h"

namespace mirelo::ui {

// Lines the children that carry a linear layout parameter up from the left, each after the previous one's
// right margin, up or down by their gravity (top, bottom or centred).
class LinearHorizontalLayoutManager : public LayoutManager {
 public:
  static LinearHorizontalLayoutManager* create();
  void doLayout(LayoutProtocol* layout) override;

 protected:
  LinearHorizontalLayoutManager() = default;
};

}  // namespace mirelo::ui
