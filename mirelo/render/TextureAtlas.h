#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

#include "mirelo/foundation/Ref.h"
#include "mirelo/render/TexturedVertex.h"

namespace mirelo {

class Texture2D;

// A growable array of quads that share one texture, mirrored into one GL vertex buffer with a matching
// index buffer (two triangles per quad), drawn whole or in ranges with one glDrawElements. Quads go up to
// the GPU only when something changed them since the last draw. Main thread only.
class TextureAtlas : public Ref {
 public:
  TextureAtlas();
  ~TextureAtlas() override;
  TextureAtlas(const TextureAtlas&) = delete;
  TextureAtlas& operator=(const TextureAtlas&) = delete;

  virtual std::string getDescription() const;

  bool initFromTexture(Texture2D* texture, int64_t capacity);

  Texture2D* getTexture() const { return texture_; }
  void setTexture(Texture2D* texture);
  int64_t getTotalQuads() const { return totalQuads_; }
  int64_t getCapacity() const { return capacity_; }
  // The quads for writing; marks the atlas dirty.
  TexturedQuad* getQuads();
  const uint16_t* getIndices() const { return indices_; }
  bool isDirty() const { return dirty_; }

  // Writes the quad at index (0 .. capacity - 1); the quads in use grow to cover it.
  void updateQuad(const TexturedQuad& quad, int64_t index);
  // Moves the quads from index on up by one and writes the quad there. Needs 0 <= index <= total quads
  // and a free slot.
  void insertQuad(const TexturedQuad& quad, int64_t index);
  void removeQuadAtIndex(int64_t index);
  void removeAllQuads();
  // Marks more (or, with a negative amount, fewer) quads as in use, within 0 .. capacity.
  void increaseTotalQuadsWith(int64_t amount);
  bool resizeCapacity(int64_t newCapacity);

  void drawQuads();
  void drawNumberOfQuads(int64_t numberOfQuads, int64_t start);

  GLuint getVertexBuffer() const { return buffers_[0]; }
  GLuint getIndexBuffer() const { return buffers_[1]; }

 private:
  void setupIndices();
  void setupVBOAndVAO();
  void mapBuffers();
  void uploadQuads();

  uint16_t* indices_ = nullptr;
  GLuint vao_ = 0;
  GLuint buffers_[2] = {0, 0};
  bool dirty_ = false;
  int64_t totalQuads_ = 0;
  int64_t capacity_ = 0;
  Texture2D* texture_ = nullptr;
  TexturedQuad* quads_ = nullptr;
  bool usesVAO_ = false;
};

}  // namespace mirelo
