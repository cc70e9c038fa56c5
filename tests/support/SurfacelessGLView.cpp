/*
 * Makes an autoreleased view with the given frame size. The stretched variant also sets a design
 * resolution of the same size with the STRETCH fit.
 */
#include "tests/support/SurfacelessGLView.h"

namespace mirelo::test {

SurfacelessGLView* SurfacelessGLView::create(float width, float height) {
  auto* view = new SurfacelessGLView();
  view->setFrameSize(width, height);
  view->autorelease();
  return view;
}

SurfacelessGLView* SurfacelessGLView::createStretched(float width, float height) {
  SurfacelessGLView* view = create(width, height);
  view->setDesignResolutionSize(width, height, DesignFitPolicy::STRETCH);
  return view;
}

}  // namespace mirelo::test
