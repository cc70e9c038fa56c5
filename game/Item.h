#pragma once

#include <string>

#include "mirelo/scene/Sprite.h"

namespace mirelo::ui {
class ImageView;
}

namespace pelvarin {

// One buried thing on the play screen. It shows its kind's image as a child (mice show their own
// animation frames), knows its base value and pull speed, and reports what it is worth under the run's
// boosts. Mice walk to and fro from the moment they are made.
class Item : public mirelo::Sprite {
 public:
  Item() = default;
  // Null only when the sprite itself cannot be made.
  static Item* create(int kind, const mirelo::Vec2& position);
  ~Item() override;

  virtual bool initWithKind(int kind, const mirelo::Vec2& position);

  static int kindFromName(const std::string& name);
  static mirelo::Vec2 gridToScreen(int x, int y);

  // What it pays (truncated by the pay-out) and how fast it comes up, with the run's boosts applied.
  float getValue() const;
  float getPullSpeed() const;

  int getKind() const { return kind_; }
  int getBaseValue() const { return value_; }
  float getBasePullSpeed() const { return pullSpeed_; }
  bool isExploded() const { return exploded_; }
  void setExploded(bool exploded) { exploded_ = exploded; }
  mirelo::ui::ImageView* getImage() const { return image_; }

  // Only a mouse draws itself; any other kind is seen through its image alone.
  void draw(mirelo::Renderer* renderer, const mirelo::Mat4& transform, uint32_t flags) override;

 private:
  void startWalking();

  int kind_ = 0;
  int value_ = 0;
  float pullSpeed_ = 0;
  bool exploded_ = false;
  mirelo::ui::ImageView* image_ = nullptr;
};

}  // namespace pelvarin
