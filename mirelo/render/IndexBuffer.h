#pragma once

#include <GLES2/gl2.h>

namespace mirelo {

// A GL index buffer; type 0 holds 16-bit indices, 1 holds 32-bit ones.
struct IndexBuffer {
  enum class IndexType { INDEX_TYPE_SHORT_16 = 0, INDEX_TYPE_UINT_32 = 1 };
  GLuint vbo = 0;
  IndexType type = IndexType::INDEX_TYPE_SHORT_16;
  int getSizePerIndex() const { return type == IndexType::INDEX_TYPE_UINT_32 ? 4 : 2; }
};

}  // namespace mirelo
