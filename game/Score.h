#pragma once

#include "mirelo/scene/Sprite.h"

namespace mirelo {
class Label;
}

namespace pelvarin {

// The "+value" popup: an invisible square of about a 96th of the screen width with a yellow label at its
// centre, so that scaling the popup grows the text about its middle.
class Score : public mirelo::Sprite {
 public:
  Score() = default;
  ~Score() override;
  // Null when the sprite or its label cannot be made.
  static Score* create(int value, float size);
  virtual bool initWithValue(int value, float size);

  int getValue() const { return value_; }
  mirelo::Label* getLabel() const { return label_; }

  void draw(mirelo::Renderer*, const mirelo::Mat4&, uint32_t) override {}

 private:
  int value_ = 0;
  mirelo::Label* label_ = nullptr;
};

}  // namespace pelvarin
