#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <vector>

#include "ioskit/backend/Overlay.h"
#include "ioskit/gl/GLExtensions.h"

namespace ioskit {

class Bitmap;

// A context's means of showing the engine's colour renderbuffer when it cannot be drawn straight into the
// window: a GPU copy into a front texture (the presented frame, kept for capture), and a textured quad with
// nearest filtering that draws that texture into a framebuffer (the window's). Every GL binding, switch and
// attribute it touches is put back as it was, because the engine's state cache trusts what it set.
class FramePresenter {
 public:
  explicit FramePresenter(const gl::GLExtensions& extensions);
  ~FramePresenter() = default;

  bool copyToFront(GLuint renderbuffer, int width, int height, bool hasAlpha);
  // The same from a whole framebuffer's colour (0: the window's, to keep a frame drawn straight into it).
  bool copyFramebufferToFront(GLuint framebuffer, int width, int height, bool hasAlpha);
  // Draws the front texture stretched over the viewport of the given framebuffer.
  bool drawFront(GLuint framebuffer, int viewportWidth, int viewportHeight);
  // Draws premultiplied images blended over what the framebuffer holds, each stretched over its rectangle
  // (pixels from the top left of a viewport of the given size). A texture is made once per image and
  // deleted once the image is gone.
  bool drawImages(GLuint framebuffer, int viewportWidth, int viewportHeight,
                  const std::vector<Overlay::Image>& images);
  // The front texture as RGBA, top row first.
  bool readFront(Bitmap& out);
  // Deletes the GL objects; the owning context must be current.
  void releaseGL();

  int frontWidth() const { return frontWidth_; }
  int frontHeight() const { return frontHeight_; }

 private:
  bool ensureProgram();
  // Binds the framebuffer and sets up the switches and program of a quad pass (blending left to the caller).
  void beginQuadPass(GLuint framebuffer);
  // The full-viewport quad, with the bound texture.
  void drawQuad();
  // Copies the bound framebuffer's colour into the front texture.
  void copyBoundToFront(int width, int height, bool hasAlpha);
  GLuint textureFor(const std::shared_ptr<const Bitmap>& image);

  struct ImageTexture {
    std::weak_ptr<const Bitmap> image;
    GLuint texture = 0;
  };
  std::vector<ImageTexture> imageTextures_;

  PFNGLBINDVERTEXARRAYOESPROC bindVertexArray_ = nullptr;
  GLuint copyFramebuffer_ = 0;
  GLuint readFramebuffer_ = 0;
  GLuint frontTexture_ = 0;
  GLuint program_ = 0;
  GLuint quadBuffer_ = 0;
  int frontWidth_ = 0;
  int frontHeight_ = 0;
  bool frontHasAlpha_ = true;
};

}  // namespace ioskit
