/*
 * Turns a touch's stored window coordinates into a view's by subtracting that view's origin in the
 * window; with a null view they stay in window coordinates.
 */
#include "ioskit/Touch.h"

#include "ioskit/View.h"

namespace ioskit {

static Point toView(Point windowPoint, const View* view) {
  if (!view) return windowPoint;
  Point origin = view->originInWindow();
  return Point{windowPoint.x - origin.x, windowPoint.y - origin.y};
}

Point Touch::locationInView(const View* view) const {
  return toView(location_, view);
}
Point Touch::previousLocationInView(const View* view) const {
  return toView(previousLocation_, view);
}

}  // namespace ioskit
