#pragma once

#include <GLES2/gl2.h>

namespace mirelo {

// A GL vertex buffer and the size of one vertex in it.
struct VertexBuffer {
  GLuint vbo = 0;
  int sizePerVertex = 0;
};

}  // namespace mirelo
