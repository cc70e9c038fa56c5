/*
 * Walks a view tree depth first into a list of layer images with target rectangles. It also paints
 * the key window's list onto a CPU frame scaled from screen points to its pixels.
 */
#include "ioskit/backend/Overlay.h"

#include "ioskit/Application.h"
#include "ioskit/Bitmap.h"
#include "ioskit/Screen.h"
#include "ioskit/View.h"
#include "ioskit/Window.h"

namespace ioskit {
namespace {

void collectInto(const View* view, Point origin, double scaleX, double scaleY,
                 std::vector<Overlay::Image>& out) {
  if (view->isHidden()) return;
  const Rect frame = view->frame();
  if (const auto& contents = view->layer()->contents()) {
    // Origin and size are scaled alike. For example, window origin (10, 20) and size 100×50 at
    // scale 2 give (20, 40) and 200×100.
    out.push_back({contents, Rect{{origin.x * scaleX, origin.y * scaleY},
                                  {frame.size.width * scaleX, frame.size.height * scaleY}}});
  }
  for (const View* sub : view->subviews()) {
    const Rect f = sub->frame();
    // A subview's window position is its parent's window position plus its own frame origin.
    collectInto(sub, Point{origin.x + f.origin.x, origin.y + f.origin.y}, scaleX, scaleY, out);
  }
}

}  // namespace

std::vector<Overlay::Image> Overlay::collect(const View* root, double scaleX, double scaleY) {
  std::vector<Image> images;
  if (root) collectInto(root, root->originInWindow(), scaleX, scaleY, images);
  return images;
}

void Overlay::compositeKeyWindow(Bitmap& frame) {
  Application* app = Application::shared();
  const Window* window = app ? app->keyWindow() : nullptr;
  const Size points = Screen::main().bounds().size;
  if (!window || frame.empty() || points.width <= 0 || points.height <= 0) return;
  // The scales are frame pixels per screen point: a 1280-pixel-wide frame over a 640-point screen
  // gives scaleX 2.
  for (const Image& image : collect(window, frame.width() / points.width, frame.height() / points.height)) {
    frame.drawImage(*image.contents, image.pixels);
  }
}

}  // namespace ioskit
