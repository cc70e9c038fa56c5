#pragma once

#include "mirelo/ui/LayoutManager.h"

namespace mirelo::ui {

// Stacks the children that carry a linear layout parameter from the top down, each below the previous
// one's bottom margin, across by their gravity (left, right or centred).
class LinearVerticalLayoutManager : public LayoutManager {
 public:
  static LinearVerticalLayoutManager* create();
  void doLayout(LayoutProtocol* layout) override;

 protected:
  LinearVerticalLayoutManager() = default;
};

}  // namespace mirelo::ui
