/*
 * Keeps a context's presented frame in a front texture and draws that texture, or views' images,
 * into a framebuffer with one textured-quad program. Both copy paths end in copyBoundToFront:
 * copyToFront attaches a renderbuffer to a private framebuffer, and copyFramebufferToFront reads
 * an existing framebuffer. drawFront and drawImages share ensureProgram, beginQuadPass and
 * drawQuad, and readFront reads the texture back through a second private framebuffer. Each public
 * GL entry opens a SavedState, so the caller's bindings come back on every return, early ones
 * included. GL objects are made on first need in the current context and are freed only by
 * releaseGL.
 */
#include "ioskit/backend/FramePresenter.h"

#include <cmath>

#include "ioskit/Bitmap.h"
#include "ioskit/Log.h"

namespace ioskit {
namespace {

// The bindings and switches a presenter may change, saved before and restored after.
struct SavedState {
  // The initial values are GL's defaults; the constructor overwrites each of them.
  GLint framebuffer = 0, program = 0, activeTexture = GL_TEXTURE0, texture0 = 0, arrayBuffer = 0, vao = 0;
  GLint viewport[4] = {};
  GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  GLboolean blend = 0, depthTest = 0, scissorTest = 0, stencilTest = 0, cullFace = 0;
  GLint packAlignment = 4;
  GLint attribEnabled = 0, attribSize = 4, attribType = GL_FLOAT, attribNormalized = 0, attribStride = 0,
        attribBuffer = 0;
  void* attribPointer = nullptr;
  PFNGLBINDVERTEXARRAYOESPROC bindVertexArray = nullptr;

  // Querying also changes state. Texture unit 0 becomes active and, with vertex array objects,
  // array 0 is bound. This way the binding and attribute queries, and the drawing that follows,
  // act on unit 0 and on the default array that the quad uses.
  explicit SavedState(PFNGLBINDVERTEXARRAYOESPROC bindVao) : bindVertexArray(bindVao) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture0);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    blend = glIsEnabled(GL_BLEND);
    depthTest = glIsEnabled(GL_DEPTH_TEST);
    scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    stencilTest = glIsEnabled(GL_STENCIL_TEST);
    cullFace = glIsEnabled(GL_CULL_FACE);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    if (bindVertexArray) {
      glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &vao);
      // With array 0 bound, attribute 0 below is the default array's attribute, not one in the
      // engine's array object.
      bindVertexArray(0);
    }
    // Attribute 0 of the default vertex array, which the quad uses.
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attribEnabled);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &attribSize);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_TYPE, &attribType);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &attribNormalized);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &attribStride);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &attribBuffer);
    glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &attribPointer);
  }

  static void setEnabled(GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); }

  // The order matters. Attribute 0 is restored while the default array is still bound, and only
  // then is the engine's array object bound again. Unit 0's texture is restored before the active
  // unit, and the framebuffer is restored last.
  ~SavedState() {
    // glVertexAttribPointer takes its buffer from the current GL_ARRAY_BUFFER binding, so
    // attribute 0's own buffer is bound just for it. The engine's binding is restored separately
    // afterwards.
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(attribBuffer));
    glVertexAttribPointer(0, attribSize, static_cast<GLenum>(attribType),
                          static_cast<GLboolean>(attribNormalized), attribStride, attribPointer);
    attribEnabled ? glEnableVertexAttribArray(0) : glDisableVertexAttribArray(0);
    if (bindVertexArray) bindVertexArray(static_cast<GLuint>(vao));
    // The array buffer binding is not part of a vertex array object, so it is restored after the
    // array object.
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    setEnabled(GL_BLEND, blend);
    setEnabled(GL_DEPTH_TEST, depthTest);
    setEnabled(GL_SCISSOR_TEST, scissorTest);
    setEnabled(GL_STENCIL_TEST, stencilTest);
    setEnabled(GL_CULL_FACE, cullFace);
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture0));
    glActiveTexture(static_cast<GLenum>(activeTexture));
    glUseProgram(static_cast<GLuint>(program));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  }
};

// The blend function and equations, kept apart from SavedState since only drawing the views' images changes
// them: the passes that run every frame need not query them.
struct SavedBlendFunction {
  // GL's initial blend state, overwritten by the queries.
  GLint srcRgb = GL_ONE, dstRgb = GL_ZERO, srcAlpha = GL_ONE, dstAlpha = GL_ZERO;
  GLint equationRgb = GL_FUNC_ADD, equationAlpha = GL_FUNC_ADD;

  SavedBlendFunction() {
    glGetIntegerv(GL_BLEND_SRC_RGB, &srcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &dstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &srcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &dstAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equationRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &equationAlpha);
  }

  ~SavedBlendFunction() {
    glBlendFuncSeparate(static_cast<GLenum>(srcRgb), static_cast<GLenum>(dstRgb),
                        static_cast<GLenum>(srcAlpha), static_cast<GLenum>(dstAlpha));
    glBlendEquationSeparate(static_cast<GLenum>(equationRgb), static_cast<GLenum>(equationAlpha));
  }
};

// Returns 0 on failure, after logging at most 511 characters of the info log and deleting the
// shader.
GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char info[512] = {};
    glGetShaderInfoLog(shader, sizeof info, nullptr, info);
    log("FramePresenter: shader does not compile: %s", info);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

FramePresenter::FramePresenter(const gl::GLExtensions& extensions)
    : bindVertexArray_(extensions.vertexArrayObject ? extensions.bindVertexArrayOES : nullptr) {}

bool FramePresenter::copyToFront(GLuint renderbuffer, int width, int height, bool hasAlpha) {
  // The framebuffer binding changed below is restored when saved goes out of scope, on the failure
  // return too.
  SavedState saved(bindVertexArray_);
  // One framebuffer is made once and reused for every copy; only its attachment changes.
  if (!copyFramebuffer_) glGenFramebuffers(1, &copyFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, copyFramebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log("FramePresenter: the presented renderbuffer cannot be read");
    return false;
  }
  copyBoundToFront(width, height, hasAlpha);
  // Detached again, so that the engine deleting its renderbuffer really frees it.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
  return true;
}

bool FramePresenter::copyFramebufferToFront(GLuint framebuffer, int width, int height, bool hasAlpha) {
  // Sizes of zero or less are rejected before any GL state is touched.
  if (width <= 0 || height <= 0) return false;
  SavedState saved(bindVertexArray_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log("FramePresenter: the framebuffer to keep cannot be read");
    return false;
  }
  copyBoundToFront(width, height, hasAlpha);
  return true;
}

void FramePresenter::copyBoundToFront(int width, int height, bool hasAlpha) {
  if (!frontTexture_) glGenTextures(1, &frontTexture_);
  glBindTexture(GL_TEXTURE_2D, frontTexture_);
  // Storage is reallocated only when the size or alpha changes. Repeated 640x480 RGBA frames only
  // copy. A switch to an RGB565 renderbuffer (hasAlpha false) reallocates the texture as RGB once.
  if (width != frontWidth_ || height != frontHeight_ || hasAlpha != frontHasAlpha_) {
    // The copy's format may not have more components than the renderbuffer: RGB for RGB565.
    GLenum format = hasAlpha ? GL_RGBA : GL_RGB;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                 nullptr);
    // Pixels are shown as they are: at the same size a filter would only cost, at another it would blur.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    frontWidth_ = width;
    frontHeight_ = height;
    frontHasAlpha_ = hasAlpha;
  }
  // Copies the width by height block at the lower-left corner of the bound framebuffer into the
  // texture's origin.
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
}

// Built once. After a failure nothing is cached, so the next draw tries again. It leaves its
// program and quad buffer bound, which the caller's SavedState undoes.
bool FramePresenter::ensureProgram() {
  if (program_) return true;
  static const char* kVertex =
      "attribute vec2 a_position;\n"
      "varying vec2 v_uv;\n"
      "void main() { v_uv = a_position * 0.5 + 0.5; gl_Position = vec4(a_position, 0.0, 1.0); }\n";
  static const char* kFragment =
      "precision mediump float;\n"
      "varying vec2 v_uv;\n"
      "uniform sampler2D u_frame;\n"
      "void main() { gl_FragColor = texture2D(u_frame, v_uv); }\n";
  GLuint vs = compile(GL_VERTEX_SHADER, kVertex);
  GLuint fs = compile(GL_FRAGMENT_SHADER, kFragment);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Location 0 is fixed before linking because SavedState saves and restores attribute 0 only.
  glBindAttribLocation(program, 0, "a_position");
  glLinkProgram(program);
  // Attached shaders stay alive until the program is deleted, so they can be released as soon as
  // it is linked.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char info[512] = {};
    glGetProgramInfoLog(program, sizeof info, nullptr, info);
    log("FramePresenter: program does not link: %s", info);
    glDeleteProgram(program);
    return false;
  }
  glUseProgram(program);
  // The sampler reads unit 0, where the draws bind their textures; SavedState has already made
  // unit 0 active.
  glUniform1i(glGetUniformLocation(program, "u_frame"), 0);
  // Four corners in triangle-strip order: bottom left, bottom right, top left, top right.
  static const GLfloat kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glGenBuffers(1, &quadBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
  glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
  program_ = program;
  return true;
}

bool FramePresenter::drawFront(GLuint framebuffer, int viewportWidth, int viewportHeight) {
  // False until a first copy has made the front texture.
  if (!frontTexture_ || viewportWidth <= 0 || viewportHeight <= 0) return false;
  SavedState saved(bindVertexArray_);
  if (!ensureProgram()) return false;
  beginQuadPass(framebuffer);
  glViewport(0, 0, viewportWidth, viewportHeight);
  // Blending is off, so the frame replaces the framebuffer's colour, alpha included.
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, frontTexture_);
  drawQuad();
  return true;
}

void FramePresenter::beginQuadPass(GLuint framebuffer) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glUseProgram(program_);
}

void FramePresenter::drawQuad() {
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(0);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// The cache is keyed on the Bitmap object, not on its pixels: a different object with equal pixels
// gets its own texture. An expired entry locks to null and never matches the non-null image.
GLuint FramePresenter::textureFor(const std::shared_ptr<const Bitmap>& image) {
  for (ImageTexture& cached : imageTextures_) {
    if (cached.image.lock() == image) return cached.texture;
  }
  // GL takes rows bottom first.
  Bitmap rows = *image;
  rows.flipVertically();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Four bytes per RGBA pixel make every row a multiple of 4 bytes, whatever the width. drawImages
  // restores the caller's alignment afterwards.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rows.width(), rows.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               rows.data());
  // Linear filtering, unlike the front texture, since images are stretched over rectangles of
  // another size.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  imageTextures_.push_back({image, texture});
  return texture;
}

bool FramePresenter::drawImages(GLuint framebuffer, int viewportWidth, int viewportHeight,
                                const std::vector<Overlay::Image>& images) {
  // Textures of images no view shows any more go first.
  for (auto it = imageTextures_.begin(); it != imageTextures_.end();) {
    if (it->image.expired()) {
      glDeleteTextures(1, &it->texture);
      it = imageTextures_.erase(it);
    } else {
      ++it;
    }
  }
  // Pruning runs on every call, even with nothing to draw. Having nothing to draw is a success.
  if (images.empty() || viewportWidth <= 0 || viewportHeight <= 0) return true;
  SavedState saved(bindVertexArray_);
  // Declared after saved, so it is destroyed first: the blend function comes back before the blend
  // switch does.
  SavedBlendFunction savedBlendFunction;
  // Saved by hand because SavedState keeps only the pack alignment, and textureFor changes the
  // unpack alignment.
  GLint unpackAlignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
  if (!ensureProgram()) return false;
  beginQuadPass(framebuffer);
  glEnable(GL_BLEND);
  // Premultiplied source-over: destination = source + destination × (1 − source alpha), for colour
  // and alpha alike.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
  for (const Overlay::Image& image : images) {
    if (!image.contents || image.contents->empty()) continue;
    glBindTexture(GL_TEXTURE_2D, textureFor(image.contents));
    // The quad fills the viewport, so the viewport is the image's rectangle (GL counts rows from the bottom).
    const int x = static_cast<int>(std::lround(image.pixels.origin.x));
    const int w = static_cast<int>(std::lround(image.pixels.origin.x + image.pixels.size.width)) - x;
    const int top = static_cast<int>(std::lround(image.pixels.origin.y));
    const int h = static_cast<int>(std::lround(image.pixels.origin.y + image.pixels.size.height)) - top;
    // A rectangle that rounds to nothing is skipped.
    if (w <= 0 || h <= 0) continue;
    glViewport(x, viewportHeight - top - h, w, h);
    drawQuad();
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
  return true;
}

bool FramePresenter::readFront(Bitmap& out) {
  // False until a first copy. The frame's size is that of the last copy.
  if (!frontTexture_) return false;
  SavedState saved(bindVertexArray_);
  if (!readFramebuffer_) glGenFramebuffers(1, &readFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, readFramebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frontTexture_, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log("FramePresenter: the presented frame cannot be read back");
    return false;
  }
  Bitmap frame(frontWidth_, frontHeight_);
  // With 4-byte RGBA pixels, an alignment of 4 means rows have no padding, matching the Bitmap;
  // saved restores the engine's alignment.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, frontWidth_, frontHeight_, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
  frame.flipVertically();
  // out is replaced only when the read succeeds.
  out = std::move(frame);
  return true;
}

// Needs the owning context current. Names are reset to 0 so that later calls create everything
// again, and the front size is cleared so the next copy reallocates the texture.
void FramePresenter::releaseGL() {
  if (copyFramebuffer_) glDeleteFramebuffers(1, &copyFramebuffer_);
  if (readFramebuffer_) glDeleteFramebuffers(1, &readFramebuffer_);
  if (frontTexture_) glDeleteTextures(1, &frontTexture_);
  if (quadBuffer_) glDeleteBuffers(1, &quadBuffer_);
  if (program_) glDeleteProgram(program_);
  for (ImageTexture& cached : imageTextures_) glDeleteTextures(1, &cached.texture);
  imageTextures_.clear();
  copyFramebuffer_ = readFramebuffer_ = frontTexture_ = quadBuffer_ = program_ = 0;
  frontWidth_ = frontHeight_ = 0;
}

}  // namespace ioskit
