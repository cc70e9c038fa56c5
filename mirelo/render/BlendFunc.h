#pragma once

#include <GLES2/gl2.h>

namespace mirelo {

// Source and destination blend factors. (GL_ONE, GL_ZERO) writes the source unchanged, so the state cache
// treats it as "blending off" and disables GL_BLEND instead of setting those factors.
struct BlendFunc {
  GLenum src = GL_ONE;
  GLenum dst = GL_ZERO;

  // How a texture's alpha is blended over what is drawn: premultiplied colours are added as they are,
  // straight ones are scaled by their alpha first.
  static BlendFunc forAlpha(bool premultiplied) {
    return premultiplied ? BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
                         : BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
  }

  bool isDisabled() const { return src == GL_ONE && dst == GL_ZERO; }
  bool operator==(const BlendFunc& other) const { return src == other.src && dst == other.dst; }
  bool operator!=(const BlendFunc& other) const { return !(*this == other); }
};

}  // namespace mirelo
