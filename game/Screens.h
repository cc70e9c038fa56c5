#pragma once

#include <functional>
#include <string>

#include "mirelo/foundation/Vec2.h"

namespace mirelo {
class Layer;
class Scene;
namespace ui {
class Button;
class ImageView;
}  // namespace ui
}  // namespace mirelo

// What the game's screens share when they build themselves and hand over to one another.
namespace pelvarin {

// A new scene holding the layer; null, with a log line naming the screen, when the layer or the scene
// could not be made.
mirelo::Scene* sceneWith(mirelo::Layer* layer, const char* screen);
// Replaces the running scene with `next`. Without one (the screen could not be built) the game logs and
// stays where it is; false then.
bool changeScene(mirelo::Scene* next, const char* screen);

// A button as the game's screens make them: normal and pressed images from files, no disabled image,
// anchored at its lower left corner, scaled, placed and wired to its click. Null only when it cannot be
// allocated.
mirelo::ui::Button* makeButton(const std::string& normal, const std::string& pressed,
                               const mirelo::Vec2& position, float scale, std::function<void()> onClick);
// An image from a file, anchored, scaled and placed. A missing file leaves an empty view, with a log line.
mirelo::ui::ImageView* makeImage(const std::string& file, const mirelo::Vec2& anchor,
                                 const mirelo::Vec2& position, float scale);

// Every effect of the game plays once, at pitch 1, pan 0 and gain 1.
unsigned playSound(const char* file);

}  // namespace pelvarin
