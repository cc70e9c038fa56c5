/*
 * Duplicates a parameter through its kind's own clone and copy hooks.
 */
#include "mirelo/ui/LayoutParameter.h"

namespace mirelo::ui {

LayoutParameter* LayoutParameter::duplicate() const {
  LayoutParameter* copy = createCloneInstance();
  if (copy) copy->copyProperties(this);
  return copy;
}

}  // namespace mirelo::ui
