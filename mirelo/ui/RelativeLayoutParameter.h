#pragma once

#include <string>

#include "mirelo/ui/LayoutParameter.h"

namespace mirelo::ui {

// Margins and an alignment for the relative layout: against the layout itself (1 to 9) or against the
// sibling whose own name equals this one's anchor-sibling name (10 to 21).
class RelativeLayoutParameter : public LayoutParameter {
 public:
  enum Alignment : int32_t {
    NONE = 0,
    PARENT_TOP_LEFT = 1,
    PARENT_TOP_CENTER_HORIZONTAL = 2,
    PARENT_TOP_RIGHT = 3,
    PARENT_LEFT_CENTER_VERTICAL = 4,
    CENTER_IN_PARENT = 5,
    PARENT_RIGHT_CENTER_VERTICAL = 6,
    PARENT_LEFT_BOTTOM = 7,
    PARENT_BOTTOM_CENTER_HORIZONTAL = 8,
    PARENT_RIGHT_BOTTOM = 9,
    ABOVE_LEFT_ALIGN = 10,
    ABOVE_CENTER = 11,
    ABOVE_RIGHT_ALIGN = 12,
    LEFT_OF_TOP_ALIGN = 13,
    LEFT_OF_CENTER = 14,
    LEFT_OF_BOTTOM_ALIGN = 15,
    RIGHT_OF_TOP_ALIGN = 16,
    RIGHT_OF_CENTER = 17,
    RIGHT_OF_BOTTOM_ALIGN = 18,
    BELOW_LEFT_ALIGN = 19,
    BELOW_CENTER = 20,
    BELOW_RIGHT_ALIGN = 21,
  };

  static RelativeLayoutParameter* create();

  int32_t alignment() const { return alignment_; }
  void setAlignment(int32_t alignment) { alignment_ = alignment; }
  // The own name of the sibling this widget is placed against.
  const std::string& anchorSiblingName() const { return anchorSiblingName_; }
  void setAnchorSiblingName(const std::string& name) { anchorSiblingName_ = name; }
  // This widget's name among its siblings.
  const std::string& ownName() const { return ownName_; }
  void setOwnName(const std::string& name) { ownName_ = name; }
  // Set by the relative layout once the widget has its place in the current pass.
  bool isPlaced() const { return placed_; }
  void setPlaced(bool placed) { placed_ = placed; }

  LayoutParameter* createCloneInstance() const override;
  // Copies margins, alignment and both names; a copy is not placed.
  void copyProperties(const LayoutParameter* model) override;

 protected:
  RelativeLayoutParameter() : LayoutParameter(RELATIVE) {}

  int32_t alignment_ = NONE;
  std::string anchorSiblingName_;
  std::string ownName_;
  bool placed_ = false;
};

}  // namespace mirelo::ui
