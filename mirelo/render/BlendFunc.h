#pragma once

#include <GLES2/gl2.h>

namespace mirelo {

// Source and destination blend factors. (GL_ONE, GL_ZERO) writes the source unchanged, so the state cache
// treats it as "blending off" and disables GL_BLEND instead of setting those factors.
struct BlendFunc {
  GLenum src = GL_ONE;
  GLenum dst = GL_ZERO;

  bool isDisabled() const { return src == GL_ONE && dst == GL_ZERO; }
  bool operator==(const BlendFunc& other) const { return src == other.src && dst == other.dst; }
  bool operator!=(const BlendFunc& other) const { return !(*this == other); }
};

}  // namespace mirelo
