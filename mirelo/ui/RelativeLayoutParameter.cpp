/*
 * Creates autoreleased relative parameters and copies one parameter's settings into another.
 * Margins come from a model of any kind; alignment and both names come only from a relative model.
 */
#include "mirelo/ui/RelativeLayoutParameter.h"

#include <new>

namespace mirelo::ui {

RelativeLayoutParameter* RelativeLayoutParameter::create() {
  auto* parameter = new (std::nothrow) RelativeLayoutParameter();
  if (parameter) parameter->autorelease();
  return parameter;
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance() const {
  return create();
}

void RelativeLayoutParameter::copyProperties(const LayoutParameter* model) {
  if (model == nullptr) return;
  // Margins are taken even from a parameter of another kind, which then leaves the relative fields
  // as they were.
  margin_ = model->margins();
  if (const auto* relative = dynamic_cast<const RelativeLayoutParameter*>(model)) {
    alignment_ = relative->alignment();
    anchorSiblingName_ = relative->anchorSiblingName();
    // The placed flag is not copied, so a clone starts unplaced.
    ownName_ = relative->ownName();
  }
}

}  // namespace mirelo::ui
