#pragma once

#include <vector>

#include "ioskit/Geometry.h"

namespace ioskit {

class View;

enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

// One finger on the screen. The same object (and so the same address, which the engine uses as the touch's
// id) is handed out from its began batch to its ended or cancelled batch; it is deleted after that.
class Touch {
 public:
  TouchPhase phase() const { return phase_; }
  double timestamp() const { return timestamp_; }
  // The view the touch began in; null once that view has gone.
  View* view() const { return view_; }
  int tapCount() const { return 1; }
  // Location in the given view's coordinates (points); in the window's when view is null.
  Point locationInView(const View* view) const;
  Point previousLocationInView(const View* view) const;

 private:
  friend class Application;
  Point location_;  // window coordinates
  Point previousLocation_;
  TouchPhase phase_ = TouchPhase::Began;
  double timestamp_ = 0;
  View* view_ = nullptr;
};

using TouchSet = std::vector<Touch*>;

// The event that a touch batch belongs to: its time and every live touch of the application.
struct TouchEvent {
  double timestamp = 0;
  TouchSet allTouches;
};

// One finger's input as a backend reports it: a finger key of the input device and the location in window
// points.
struct TouchSample {
  long finger = 0;
  Point location;
};

}  // namespace ioskit
