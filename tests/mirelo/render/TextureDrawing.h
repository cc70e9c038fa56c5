#pragma once

// A minimal textured-quad program for the texture and atlas tests: attribute locations 0 (position, clip
// space), 1 (colour, normalised bytes) and 2 (texture coordinates), the engine's layout; the fragment is
// the colour times the texture on unit 0. Drawing goes straight through GL so that what is tested is the
// texture, not the engine's programs.

#include <GLES2/gl2.h>

#include "mirelo/render/GLStateCache.h"

namespace mirelo::test {

inline GLuint compileTexturedProgram() {
  static const char* vertex =
      "attribute vec4 a_position; attribute vec4 a_color; attribute vec2 a_texCoord;\n"
      "varying vec4 v_color; varying vec2 v_tex;\n"
      "void main() { gl_Position = a_position; v_color = a_color; v_tex = a_texCoord; }\n";
  static const char* fragment =
      "precision mediump float; uniform sampler2D u_texture; varying vec4 v_color; varying vec2 v_tex;\n"
      "void main() { gl_FragColor = v_color * texture2D(u_texture, v_tex); }\n";
  auto shader = [](GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
  };
  GLuint program = glCreateProgram();
  GLuint vs = shader(GL_VERTEX_SHADER, vertex);
  GLuint fs = shader(GL_FRAGMENT_SHADER, fragment);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glBindAttribLocation(program, 0, "a_position");
  glBindAttribLocation(program, 1, "a_color");
  glBindAttribLocation(program, 2, "a_texCoord");
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLStateCache::useProgram(program);
  glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
  return program;
}

// Draws the texture over the whole target with a white colour, blending off.
inline void drawTextureFullScreen(GLuint texture) {
  GLuint program = compileTexturedProgram();
  GLStateCache::setBlendFunc(GL_ONE, GL_ZERO);
  GLStateCache::bindTexture(texture);
  static const GLfloat positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  static const GLfloat texCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
  GLStateCache::enableAttributes(GLStateCache::kVertexAttribFlagPosition |
                                 GLStateCache::kVertexAttribFlagTexCoord);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, positions);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
  glVertexAttrib4f(1, 1, 1, 1, 1);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  GLStateCache::useProgram(0);
  glDeleteProgram(program);
}

}  // namespace mirelo::test
