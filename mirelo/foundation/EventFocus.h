#pragma once

#include "mirelo/foundation/Event.h"

namespace mirelo {

namespace ui {
class Widget;
}

// Focus moving from one widget to another. Neither widget is retained.
class EventFocus : public Event {
 public:
  // Note the argument order: the widget losing focus comes first.
  EventFocus(ui::Widget* losing, ui::Widget* gaining)
      : Event(EventKind::Focus), widgetGettingFocus_(gaining), widgetLosingFocus_(losing) {}

  ui::Widget* getWidgetGettingFocus() const { return widgetGettingFocus_; }
  ui::Widget* getWidgetLosingFocus() const { return widgetLosingFocus_; }

 private:
  ui::Widget* widgetGettingFocus_;
  ui::Widget* widgetLosingFocus_;
};

}  // namespace mirelo
