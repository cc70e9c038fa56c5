/*
 * Draws a primitive's range from its vertex data, as indices into the bound index buffer when one
 * is set or as consecutive vertices otherwise, then leaves both buffer bindings at zero.
 */
#include "mirelo/render/Primitive.h"

#include <cstddef>

#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/IndexBuffer.h"
#include "mirelo/render/VertexData.h"

namespace mirelo {

void Primitive::draw() const {
  if (!verts_) return;
  verts_->use();
  if (indices_) {
    const bool wide = indices_->type == IndexBuffer::IndexType::INDEX_TYPE_UINT_32;
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_->vbo);
    // The offset is in bytes, start times the index size: start 10 at two bytes an index gives
    // offset 20.
    gl().drawElements(type_, count_, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                      reinterpret_cast<const void*>(static_cast<size_t>(start_) *
                                                    static_cast<size_t>(indices_->getSizePerIndex())));
  } else {
    gl().drawArrays(type_, start_, count_);
  }
  gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  gl().bindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace mirelo
