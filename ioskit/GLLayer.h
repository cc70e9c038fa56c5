#pragma once

#include <string>

#include "ioskit/Layer.h"

namespace ioskit {

// Colour formats a GL layer's drawable can ask for.
inline constexpr const char* kColorFormatRGBA8 = "EAGLColorFormatRGBA8";
inline constexpr const char* kColorFormatRGB565 = "EAGLColorFormat565";

// A layer whose contents come from GL: GLContext::renderbufferStorageFromLayer sizes a renderbuffer after it,
// and GLContext::presentRenderbuffer shows that renderbuffer as the layer's contents.
class GLLayer : public Layer {
 public:
  struct DrawableProperties {
    bool retainedBacking = false;
    std::string colorFormat = kColorFormatRGBA8;
  };

  const DrawableProperties& drawableProperties() const { return drawableProperties_; }
  void setDrawableProperties(DrawableProperties properties) { drawableProperties_ = std::move(properties); }

 private:
  DrawableProperties drawableProperties_;
};

}  // namespace ioskit
