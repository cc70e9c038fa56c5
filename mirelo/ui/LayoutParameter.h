#pragma once

#include <cstdint>

#include "mirelo/foundation/Ref.h"
#include "mirelo/ui/Margins.h"

namespace mirelo::ui {

// How a widget is placed inside a layout: its margins, and what its kind adds. A widget keeps one
// parameter per kind and the layout managers read the one of the kind they need.
class LayoutParameter : public Ref {
 public:
  // The kinds; a widget files its parameters under them.
  enum Type : int32_t { NONE = 0, LINEAR = 1, RELATIVE = 2 };

  const Margins& margins() const { return margin_; }
  void setMargins(const Margins& margins) { margin_ = margins; }
  int32_t kind() const { return type_; }

  // A new parameter of the same kind with the same settings (autoreleased); null when none can be made.
  LayoutParameter* duplicate() const;

  virtual LayoutParameter* createCloneInstance() const = 0;
  virtual void copyProperties(const LayoutParameter* model) = 0;

 protected:
  explicit LayoutParameter(int32_t type) : type_(type) {}

  Margins margin_;
  int32_t type_ = NONE;
};

}  // namespace mirelo::ui
