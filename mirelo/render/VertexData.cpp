/*
 * Sets up GL vertex attributes for a list of streams in two passes. The first pass enables exactly
 * the streams' attributes through one mask. The second binds each stream's buffer and points its
 * attribute at the stream's byte offset.
 */
#include "mirelo/render/VertexData.h"

#include <cstddef>

#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/VertexBuffer.h"

namespace mirelo {

void VertexData::use() const {
  uint32_t mask = 0;
  for (const Stream& stream : streams_) {
    // Attributes at or past the cache's limit stay out of the mask. For example, attribute 3 adds
    // 1 << 3 = 8.
    if (stream.attribute < GLStateCache::kMaxVertexAttributes) mask |= 1u << stream.attribute;
  }
  GLStateCache::enableAttributes(mask);
  for (const Stream& stream : streams_) {
    // A stream without a buffer keeps its attribute enabled but gets no pointer.
    if (!stream.buffer) continue;
    gl().bindBuffer(GL_ARRAY_BUFFER, stream.buffer->vbo);
    gl().vertexAttribPointer(stream.attribute, stream.size, stream.type,
                             stream.normalize ? GL_TRUE : GL_FALSE, stream.buffer->sizePerVertex,
                             reinterpret_cast<const void*>(static_cast<size_t>(stream.offset)));
  }
}

}  // namespace mirelo
