#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "mirelo/foundation/Vec4.h"
#include "mirelo/render/BlendFunc.h"
#include "mirelo/render/RenderCommand.h"

namespace mirelo {

class GLProgramState;

// An indexed mesh with its own render state. Consecutive meshes with the same material id share the
// pre- and post-draw steps.
class MeshCommand : public RenderCommand {
 public:
  MeshCommand();
  ~MeshCommand() override;

  void init(float globalOrder, GLuint textureId, GLProgramState* programState, const BlendFunc& blendType,
            GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive, GLenum indexFormat, GLsizei indexCount,
            const Mat4& modelView, uint32_t flags);

  void setCullFaceEnabled(bool enabled) { cullFaceEnabled_ = enabled; }
  void setCullFace(GLenum face) { cullFace_ = face; }
  void setDepthTestEnabled(bool enabled) { depthTestEnabled_ = enabled; }
  void setDepthWriteEnabled(bool enabled) { depthWriteEnabled_ = enabled; }
  void setDisplayColor(const Vec4& color) { displayColor_ = color; }
  void setMatrixPalette(const Vec4* palette) { matrixPalette_ = palette; }
  void setMatrixPaletteSize(int size) { matrixPaletteSize_ = size; }
  void setLightMask(uint32_t mask) { lightMask_ = mask; }
  void setMaterialID(uint32_t id) { materialID_ = id; }
  uint32_t getMaterialID() const { return materialID_; }

  void execute();
  void preBatchDraw();
  void batchDraw();
  void postBatchDraw();

 protected:
  void buildVAO();
  void releaseVAO();
  void applyRenderState();
  void restoreRenderState();
  void applyColorAndPalette();
  // Sets the light uniforms of the program state's program, already in use, from the running scene's
  // lights that are enabled and whose flag shares a bit with the light mask; with no program, or no lights
  // in the running scene, it sets nothing. A program without the normal attribute takes only the ambient
  // lights: "u_color" becomes the display colour with its red, green and blue times their sum (none:
  // black). One with normals gets the directional, point and spot lights in the order of the list, as many
  // of each kind as the lit shaders were compiled for (the rest of each array zeroed), and the ambient sum.
  void setLightUniforms();

  GLuint textureID_ = 0;
  GLProgramState* programState_ = nullptr;  // not retained
  BlendFunc blendType_;
  GLuint vao_ = 0;
  GLuint vertexBuffer_ = 0;
  GLuint indexBuffer_ = 0;
  GLenum primitive_ = GL_TRIANGLES;
  GLenum indexFormat_ = GL_UNSIGNED_SHORT;
  GLsizei indexCount_ = 0;
  Vec4 displayColor_{1, 1, 1, 1};
  const Vec4* matrixPalette_ = nullptr;
  int matrixPaletteSize_ = 0;
  bool cullFaceEnabled_ = false;
  GLenum cullFace_ = GL_BACK;
  bool depthTestEnabled_ = false;
  bool depthWriteEnabled_ = false;
  bool savedCullFaceEnabled_ = false;
  GLenum savedCullFace_ = GL_BACK;
  bool savedDepthTestEnabled_ = false;
  bool savedDepthWriteEnabled_ = false;
  Mat4 modelView_;
  uint32_t lightMask_ = 0;
  uint32_t materialID_ = 0;
};

}  // namespace mirelo
