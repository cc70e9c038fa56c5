#pragma once

#include <GLES2/gl2.h>

#include "mirelo/render/BlendFunc.h"
#include "mirelo/render/RenderCommand.h"

namespace mirelo {

class GLProgram;
class TextureAtlas;

// A whole texture atlas drawn in one call (sprite batches).
class BatchCommand : public RenderCommand {
 public:
  BatchCommand();

  void init(float globalOrder, GLProgram* program, const BlendFunc& blendType, TextureAtlas* textureAtlas,
            const Mat4& modelView, uint32_t flags);
  void execute();

  GLuint getTextureID() const { return textureID_; }
  TextureAtlas* getTextureAtlas() const { return textureAtlas_; }

  // How the atlas is drawn: installed by the texture atlas code (the atlas's texture name and its
  // drawQuads); without it a batch command draws nothing.
  struct AtlasHooks {
    GLuint (*textureName)(TextureAtlas* atlas) = nullptr;
    void (*drawQuads)(TextureAtlas* atlas) = nullptr;
  };
  static void setAtlasHooks(const AtlasHooks& hooks);

 protected:
  GLuint textureID_ = 0;
  GLProgram* shader_ = nullptr;  // not retained
  BlendFunc blendType_;
  TextureAtlas* textureAtlas_ = nullptr;  // not retained
  Mat4 modelView_;
};

}  // namespace mirelo
