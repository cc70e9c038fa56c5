#pragma once

#include "mirelo/scene/Sprite.h"

namespace mirelo::ui {
class ImageView;
}

namespace pelvarin {

// The claw. Its position is its top centre, where the rope holds it; it looks closed at rest and while
// it travels empty, and open to one side while it holds something.
class Nipper : public mirelo::Sprite {
 public:
  Nipper() = default;
  ~Nipper() override;
  static Nipper* create();
  bool init() override;

  // Swings between -75 and +75 degrees and back every 4.2 s, starting to a random side from 0.
  void swing();
  // Open towards the side it leans to (left hook at rotation >= 0).
  void showGrabPose();
  void showRestPose();

  mirelo::ui::ImageView* getClosedHook() const { return closedHook_; }
  mirelo::ui::ImageView* getLeftHook() const { return leftHook_; }
  mirelo::ui::ImageView* getRightHook() const { return rightHook_; }

  // Seen only through its hook images.
  void draw(mirelo::Renderer*, const mirelo::Mat4&, uint32_t) override {}

 private:
  mirelo::ui::ImageView* closedHook_ = nullptr;
  mirelo::ui::ImageView* leftHook_ = nullptr;
  mirelo::ui::ImageView* rightHook_ = nullptr;
};

}  // namespace pelvarin
