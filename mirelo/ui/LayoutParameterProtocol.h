#pragma once

namespace mirelo::ui {

class LayoutParameter;

// What the layout managers ask of a child: the layout parameter it is placed by.
class LayoutParameterProtocol {
 public:
  virtual ~LayoutParameterProtocol() = default;
  virtual LayoutParameter* getLayoutParameter() const = 0;
};

}  // namespace mirelo::ui
