/*
 * Makes and copies linear layout parameters, which add a gravity to the margins.
 */
#include "mirelo/ui/LinearLayoutParameter.h"

#include <new>

namespace mirelo::ui {

LinearLayoutParameter* LinearLayoutParameter::create() {
  auto* parameter = new (std::nothrow) LinearLayoutParameter();
  if (parameter) parameter->autorelease();
  return parameter;
}

LayoutParameter* LinearLayoutParameter::createCloneInstance() const {
  return create();
}

void LinearLayoutParameter::copyProperties(const LayoutParameter* model) {
  // A null model leaves this parameter unchanged.
  if (model == nullptr) return;
  margin_ = model->margins();
  // A model of another kind passes on only its margins; the gravity keeps its current value.
  if (const auto* linear = dynamic_cast<const LinearLayoutParameter*>(model)) gravity_ = linear->gravity();
}

}  // namespace mirelo::ui
