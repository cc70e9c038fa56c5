#pragma once

#include <cstdint>

#include "mirelo/foundation/Size.h"
#include "mirelo/foundation/Vector.h"
#include "mirelo/ui/LayoutManager.h"
#include "mirelo/ui/Widget.h"

namespace mirelo::ui {

class RelativeLayoutParameter;

// Places each widget child by its relative layout parameter: against the layout, or against a named
// sibling once that sibling has its place. A widget waiting for a sibling is tried again in the next
// sweep; there are as many sweeps as widgets. A widget whose current parameter is of another kind is left
// where it is.
class RelativeLayoutManager : public LayoutManager {
 public:
  static RelativeLayoutManager* create();
  void doLayout(LayoutProtocol* layout) override;

 protected:
  RelativeLayoutManager() = default;

 private:
  // The widget's place before its margins; false while the sibling it is placed against has none yet.
  bool computeFinalPosition(const Size& layoutSize);
  void applyMargins();
  Widget* findSibling(const RelativeLayoutParameter* parameter) const;

  int64_t widgetsLeft_ = 0;
  Vector<Widget*> widgets_;
  Widget* widget_ = nullptr;
  float finalX_ = 0;
  float finalY_ = 0;
  RelativeLayoutParameter* siblingParameter_ = nullptr;
};

}  // namespace mirelo::ui
