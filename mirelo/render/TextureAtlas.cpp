/*
 * Keeps a fixed-capacity CPU array of textured quads and a matching index array (two triangles per
 * quad), mirrors both into a GL vertex buffer and index buffer, and draws a run of quads with one
 * drawElements call against the atlas texture. updateQuad, insertQuad, removeQuadAtIndex and
 * getQuads mark the atlas dirty, and the next draw sends the in-use quads with bufferSubData. When
 * the render hooks report shareable vertex-array objects, the attribute layout is recorded once in
 * a VAO; otherwise it is set again on every draw. initFromTexture has to run before the other
 * calls, and resizeCapacity reallocates both arrays and re-sends whole buffers. Batch commands
 * reach atlases through hooks installed during static initialisation.
 */
#include "mirelo/render/TextureAtlas.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mirelo/foundation/Log.h"
#include "mirelo/render/BatchCommand.h"
#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/RenderHooks.h"
#include "mirelo/render/Texture2D.h"

namespace mirelo {
namespace {

constexpr size_t kQuadBytes = sizeof(TexturedQuad);
// Two triangles of three 16-bit indices each: 12 bytes per quad.
constexpr size_t kIndexBytesPerQuad = 6 * sizeof(uint16_t);
constexpr GLsizei kStride = sizeof(TexturedVertex);

// Offsets are relative to the bound array buffer. Attribute 0 is the position (3 floats), 1 the
// colour (4 bytes normalised to 0..1), 2 the texture coordinates; used both while recording the
// VAO and on each non-VAO draw.
void setVertexAttribPointers() {
  gl().vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride,
                           reinterpret_cast<const void*>(offsetof(TexturedVertex, vertices)));
  gl().vertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                           reinterpret_cast<const void*>(offsetof(TexturedVertex, colors)));
  gl().vertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride,
                           reinterpret_cast<const void*>(offsetof(TexturedVertex, texCoords)));
}

// Batch commands draw atlases through these; installed before main, as soon as atlases exist in the program.
[[maybe_unused]] const bool gAtlasHooksInstalled = [] {
  BatchCommand::AtlasHooks hooks;
  hooks.textureName = [](TextureAtlas* atlas) -> GLuint {
    // An atlas without a texture reports name 0.
    return atlas->getTexture() ? atlas->getTexture()->getName() : 0;
  };
  hooks.drawQuads = [](TextureAtlas* atlas) { atlas->drawQuads(); };
  BatchCommand::setAtlasHooks(hooks);
  return true;
}();

}  // namespace

TextureAtlas::TextureAtlas() = default;

TextureAtlas::~TextureAtlas() {
  std::free(quads_);
  std::free(indices_);
  if (buffers_[0] != 0 || buffers_[1] != 0) gl().deleteBuffers(2, buffers_);
  if (usesVAO_ && vao_ != 0) {
    gl().deleteVertexArraysOES(1, &vao_);
    GLStateCache::bindVertexArray(0);
  }
  if (texture_) texture_->release();
}

std::string TextureAtlas::getDescription() const {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "<TextureAtlas | totalQuads = %d>", static_cast<int>(totalQuads_));
  return buffer;
}

// A capacity of zero is accepted and leaves both arrays null, with zero-sized GL buffers. On
// allocation failure the texture reference and capacity are dropped again, so the atlas is left
// empty.
bool TextureAtlas::initFromTexture(Texture2D* texture, int64_t capacity) {
  if (capacity < 0) {
    logMessage("TextureAtlas: refused a capacity of %lld quads", static_cast<long long>(capacity));
    return false;
  }
  totalQuads_ = 0;
  capacity_ = capacity;
  setTexture(texture);

  if (capacity > 0) {
    // calloc zero-fills, so quads never written are all-zero vertices.
    quads_ = static_cast<TexturedQuad*>(std::calloc(static_cast<size_t>(capacity), kQuadBytes));
    indices_ = static_cast<uint16_t*>(std::calloc(static_cast<size_t>(capacity), kIndexBytesPerQuad));
    if (!quads_ || !indices_) {
      std::free(quads_);
      std::free(indices_);
      quads_ = nullptr;
      indices_ = nullptr;
      setTexture(nullptr);
      capacity_ = 0;
      logMessage("TextureAtlas: no memory for %lld quads", static_cast<long long>(capacity));
      return false;
    }
  }
  // Indices must exist before the buffers are created, because both setup paths fill the index
  // buffer from indices_.
  setupIndices();
  usesVAO_ = renderHooks().supportsShareableVAO();
  if (usesVAO_) {
    setupVBOAndVAO();
  } else {
    gl().genBuffers(2, buffers_);
    mapBuffers();
  }
  dirty_ = true;
  return true;
}

// The new texture is retained before the old one is released; null simply drops the current
// reference.
void TextureAtlas::setTexture(Texture2D* texture) {
  if (texture == texture_) return;
  if (texture) texture->retain();
  if (texture_) texture_->release();
  texture_ = texture;
}

// Callers may write through the returned pointer, so the next draw re-uploads the quads.
TexturedQuad* TextureAtlas::getQuads() {
  dirty_ = true;
  return quads_;
}

// Quad i uses vertices 4i..4i+3 as triangles (4i, 4i+1, 4i+2) and (4i+3, 4i+2, 4i+1); for i = 2
// that is 8, 9, 10, 11, 10, 9. Sixteen-bit indices reach vertices 0..65535, that is quads
// 0..16383.
void TextureAtlas::setupIndices() {
  for (int64_t i = 0; i < capacity_; ++i) {
    uint16_t* six = indices_ + i * 6;
    const auto base = static_cast<uint16_t>(i * 4);
    six[0] = base;
    six[1] = static_cast<uint16_t>(base + 1);
    six[2] = static_cast<uint16_t>(base + 2);
    six[3] = static_cast<uint16_t>(base + 3);
    six[4] = static_cast<uint16_t>(base + 2);
    six[5] = static_cast<uint16_t>(base + 1);
  }
}

void TextureAtlas::setupVBOAndVAO() {
  gl().genVertexArraysOES(1, &vao_);
  GLStateCache::bindVertexArray(vao_);
  gl().genBuffers(2, buffers_);

  gl().bindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
  gl().bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * kQuadBytes), quads_, GL_DYNAMIC_DRAW);
  // These enables belong to the vertex-array object, not to the state cache's view of array 0.
  for (GLuint i = 0; i < 3; ++i) gl().enableVertexAttribArray(i);
  setVertexAttribPointers();

  // The element-buffer binding is stored in the VAO, so a draw only has to bind the VAO.
  gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
  gl().bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * kIndexBytesPerQuad), indices_,
                  GL_STATIC_DRAW);

  // Unbind the array first: unbinding the index buffer while it is bound would take it out of the array.
  GLStateCache::bindVertexArray(0);
  gl().bindBuffer(GL_ARRAY_BUFFER, 0);
  gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Array 0 is bound first so the element-buffer binding lands in the default state and not in some
// VAO. Both arrays go up at full capacity; in VAO mode the buffer names do not change, so the VAO
// still refers to the new storage.
void TextureAtlas::mapBuffers() {
  GLStateCache::bindVertexArray(0);
  gl().bindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
  gl().bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * kQuadBytes), quads_, GL_DYNAMIC_DRAW);
  gl().bindBuffer(GL_ARRAY_BUFFER, 0);
  gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
  gl().bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * kIndexBytesPerQuad), indices_,
                  GL_STATIC_DRAW);
  gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// May write past the in-use count, which then grows to index + 1: with 3 in use, updating index 7
// gives 8, and quads 3..6 keep their earlier (possibly zero) contents.
void TextureAtlas::updateQuad(const TexturedQuad& quad, int64_t index) {
  if (index < 0 || index >= capacity_) {
    logMessage("TextureAtlas: quad index %lld is outside the capacity %lld", static_cast<long long>(index),
               static_cast<long long>(capacity_));
    return;
  }
  quads_[index] = quad;
  if (index + 1 > totalQuads_) totalQuads_ = index + 1;
  dirty_ = true;
}

// index may equal totalQuads_ (an append). With 5 in use, inserting at 2 moves quads 2..4 up to
// 3..5.
void TextureAtlas::insertQuad(const TexturedQuad& quad, int64_t index) {
  if (index < 0 || index > totalQuads_ || totalQuads_ >= capacity_) {
    logMessage("TextureAtlas: cannot insert a quad at %lld (%lld of %lld in use)",
               static_cast<long long>(index), static_cast<long long>(totalQuads_),
               static_cast<long long>(capacity_));
    return;
  }
  const int64_t toMove = totalQuads_ - index;
  if (toMove > 0) std::memmove(quads_ + index + 1, quads_ + index, static_cast<size_t>(toMove) * kQuadBytes);
  quads_[index] = quad;
  ++totalQuads_;
  dirty_ = true;
}

void TextureAtlas::removeQuadAtIndex(int64_t index) {
  if (index < 0 || index >= totalQuads_) {
    logMessage("TextureAtlas: no quad at %lld to remove (%lld in use)", static_cast<long long>(index),
               static_cast<long long>(totalQuads_));
    return;
  }
  // The last old slot keeps a stale copy, but it lies past the in-use count.
  const int64_t toMove = totalQuads_ - index - 1;
  if (toMove > 0) std::memmove(quads_ + index, quads_ + index + 1, static_cast<size_t>(toMove) * kQuadBytes);
  --totalQuads_;
  dirty_ = true;
}

// Only the count changes; the quad contents stay and no upload is marked.
void TextureAtlas::removeAllQuads() {
  totalQuads_ = 0;
}

// amount may be negative; only the count changes, and the atlas is not marked dirty here.
void TextureAtlas::increaseTotalQuadsWith(int64_t amount) {
  const int64_t total = totalQuads_ + amount;
  if (total < 0 || total > capacity_) {
    logMessage("TextureAtlas: %lld quads in use would not fit the capacity %lld",
               static_cast<long long>(total), static_cast<long long>(capacity_));
    return;
  }
  totalQuads_ = total;
}

bool TextureAtlas::resizeCapacity(int64_t newCapacity) {
  if (newCapacity == capacity_) return true;
  if (newCapacity < 0) {
    logMessage("TextureAtlas: refused a capacity of %lld quads", static_cast<long long>(newCapacity));
    return false;
  }
  const int64_t oldCapacity = capacity_;
  // Shrinking trims the in-use count: capacity 10 to 4 with 7 in use leaves 4.
  totalQuads_ = totalQuads_ < newCapacity ? totalQuads_ : newCapacity;
  capacity_ = newCapacity;

  TexturedQuad* newQuads = nullptr;
  uint16_t* newIndices = nullptr;
  if (newCapacity > 0) {
    newQuads =
        static_cast<TexturedQuad*>(std::realloc(quads_, static_cast<size_t>(newCapacity) * kQuadBytes));
    // realloc keeps the old block on failure, so the pointer is replaced only on success and the
    // old block is still freed below.
    if (newQuads) quads_ = newQuads;
    newIndices =
        static_cast<uint16_t*>(std::realloc(indices_, static_cast<size_t>(newCapacity) * kIndexBytesPerQuad));
    if (newIndices) indices_ = newIndices;
  } else {
    std::free(quads_);
    std::free(indices_);
    quads_ = nullptr;
    indices_ = nullptr;
  }
  if (newCapacity > 0 && (!newQuads || !newIndices)) {
    std::free(quads_);
    std::free(indices_);
    quads_ = nullptr;
    indices_ = nullptr;
    totalQuads_ = 0;
    capacity_ = 0;
    logMessage("TextureAtlas: no memory for %lld quads", static_cast<long long>(newCapacity));
    return false;
  }
  // New tail slots are zeroed, matching the calloc state of a fresh atlas.
  if (newCapacity > oldCapacity) {
    std::memset(static_cast<void*>(quads_ + oldCapacity), 0,
                static_cast<size_t>(newCapacity - oldCapacity) * kQuadBytes);
    std::memset(indices_ + oldCapacity * 6, 0,
                static_cast<size_t>(newCapacity - oldCapacity) * kIndexBytesPerQuad);
  }
  setupIndices();
  mapBuffers();
  dirty_ = true;
  return true;
}

void TextureAtlas::drawQuads() {
  drawNumberOfQuads(totalQuads_, 0);
}

void TextureAtlas::uploadQuads() {
  // Into the storage the buffer has (it always holds the capacity), never orphaned: orphaning makes the
  // driver free the old storage and allocate new, the size of the whole atlas, on every upload.
  const auto usedBytes = static_cast<GLsizeiptr>(totalQuads_ * kQuadBytes);
  // The caller must have buffers_[0] bound to GL_ARRAY_BUFFER. Only in-use quads are sent, so
  // drawing past them shows whatever the buffer last held there.
  if (usedBytes > 0) gl().bufferSubData(GL_ARRAY_BUFFER, 0, usedBytes, quads_);
}

void TextureAtlas::drawNumberOfQuads(int64_t numberOfQuads, int64_t start) {
  if (numberOfQuads == 0) return;
  // The range is checked against the capacity, not the in-use count.
  if (numberOfQuads < 0 || start < 0 || start + numberOfQuads > capacity_) {
    logMessage("TextureAtlas: cannot draw %lld quads from %lld of %lld",
               static_cast<long long>(numberOfQuads), static_cast<long long>(start),
               static_cast<long long>(capacity_));
    return;
  }
  GLStateCache::bindTexture(texture_ ? texture_->getName() : 0);

  const auto count = static_cast<GLsizei>(numberOfQuads * 6);
  // Byte offset into the index buffer: start 3 with 2 quads gives offset 36 and count 12.
  const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(start * kIndexBytesPerQuad));
  if (usesVAO_) {
    // The VAO does not record the GL_ARRAY_BUFFER binding, so the buffer is bound on its own for
    // the upload.
    if (dirty_) {
      gl().bindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
      uploadQuads();
      gl().bindBuffer(GL_ARRAY_BUFFER, 0);
      dirty_ = false;
    }
    GLStateCache::bindVertexArray(vao_);
    gl().drawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, offset);
    // Unbinding keeps later buffer binds by other code out of this VAO.
    GLStateCache::bindVertexArray(0);
  } else {
    gl().bindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    if (dirty_) {
      uploadQuads();
      dirty_ = false;
    }
    GLStateCache::enableAttributes(GLStateCache::kVertexAttribFlagPosColorTex);
    // Other draws may have changed the pointers, so they are set again while the atlas buffer is
    // bound.
    setVertexAttribPointers();
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    gl().drawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, offset);
    gl().bindBuffer(GL_ARRAY_BUFFER, 0);
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  // Counted as one batch with six vertices per quad.
  renderHooks().addDrawnBatchesAndVertices(1, numberOfQuads * 6);
}

}  // namespace mirelo
