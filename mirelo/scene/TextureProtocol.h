#pragma once

#include "mirelo/render/BlendFunc.h"

namespace mirelo {

class Texture2D;

// Something drawn from one texture with one blend function.
class TextureProtocol {
 public:
  virtual ~TextureProtocol() = default;
  virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
  virtual const BlendFunc& getBlendFunc() const = 0;
  virtual Texture2D* getTexture() const = 0;
  virtual void setTexture(Texture2D* texture) = 0;
};

}  // namespace mirelo
