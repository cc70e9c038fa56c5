#pragma once

#include "mirelo/ui/LayoutParameter.h"

namespace mirelo::ui {

// Margins and a gravity for the linear layouts: in a column RIGHT and CENTER_HORIZONTAL move the widget
// across, in a row BOTTOM and CENTER_VERTICAL; any other value keeps it at the left of a column or the
// top of a row.
class LinearLayoutParameter : public LayoutParameter {
 public:
  enum Gravity : int32_t {
    NONE = 0,
    LEFT = 1,
    TOP = 2,
    RIGHT = 3,
    BOTTOM = 4,
    CENTER_VERTICAL = 5,
    CENTER_HORIZONTAL = 6,
  };

  static LinearLayoutParameter* create();

  int32_t gravity() const { return gravity_; }
  void setGravity(int32_t gravity) { gravity_ = gravity; }

  LayoutParameter* createCloneInstance() const override;
  void copyProperties(const LayoutParameter* model) override;

 protected:
  LinearLayoutParameter() : LayoutParameter(LINEAR) {}

  int32_t gravity_ = NONE;
};

}  // namespace mirelo::ui
