/*
 * A render command that holds indexed triangles plus the texture, program state and blend that
 * make up its material, with the material id being a hash of those three. The command stores the
 * caller's vertex and index pointers rather than copies, so those arrays must stay valid until it
 * is drawn.
 */
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "mirelo/render/BlendFunc.h"
#include "mirelo/render/RenderCommand.h"
#include "mirelo/render/TexturedVertex.h"

namespace mirelo {

class GLProgramState;

// Indexed triangles batched like quads by material id.
class TrianglesCommand : public RenderCommand {
 public:
  // Indices are 16-bit, so one command can address at most 65536 vertices.
  struct Triangles {
    const TexturedVertex* verts = nullptr;
    const uint16_t* indices = nullptr;
    int vertCount = 0;
    int indexCount = 0;
  };

  TrianglesCommand();

  void init(float globalOrder, GLuint textureId, GLProgramState* programState, const BlendFunc& blendType,
            const Triangles& triangles, const Mat4& modelView, uint32_t flags);
  void useMaterial() const;

  uint32_t getMaterialID() const { return materialID_; }
  const Triangles& getTriangles() const { return triangles_; }
  int getVertexCount() const { return triangles_.vertCount; }
  int getIndexCount() const { return triangles_.indexCount; }
  const Mat4& getModelView() const { return modelView_; }
  GLProgramState* getGLProgramState() const { return programState_; }

 protected:
  void computeMaterialId();

  uint32_t materialID_ = 0;
  GLuint textureID_ = 0;
  GLProgramState* programState_ = nullptr;  // not retained
  BlendFunc blendType_;
  Triangles triangles_;
  Mat4 modelView_;
};

}  // namespace mirelo
