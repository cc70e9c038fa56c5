/*
 * Mirrors the last GL state set through these functions in one function-local State, so each
 * setter can compare first and call GL only on a change. Every cached field starts as -1 or 0,
 * which sends the first real request through to GL. invalidate and the delete functions reset
 * entries so that the next matching request reaches GL again.
 */
#include "mirelo/render/GLStateCache.h"

#include "mirelo/foundation/Log.h"
#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/RenderHooks.h"

namespace mirelo::GLStateCache {
namespace {

struct State {
  // -1 marks an unknown binding, so the first request after start-up or invalidate always reaches
  // GL.
  int program = -1;
  int textures[kMaxTextureUnits];
  int blendSource = -1;
  int blendDestination = -1;
  int activeUnit = -1;
  uint32_t attributes = 0;
  GLuint vertexArray = 0;

  State() {
    for (int& t : textures) t = -1;
  }
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void useProgram(GLuint program) {
  State& s = state();
  if (static_cast<int>(program) != s.program) {
    s.program = static_cast<int>(program);
    gl().useProgram(program);
  }
}

void deleteProgram(GLuint program) {
  State& s = state();
  // A later program given the same GL name must not be skipped as already current.
  if (static_cast<int>(program) == s.program) s.program = -1;
  gl().deleteProgram(program);
}

void setBlendFunc(GLenum source, GLenum destination) {
  State& s = state();
  if (static_cast<int>(source) == s.blendSource && static_cast<int>(destination) == s.blendDestination)
    return;
  s.blendSource = static_cast<int>(source);
  s.blendDestination = static_cast<int>(destination);
  // Blending with (GL_ONE, GL_ZERO) is a plain copy, so GL_BLEND is switched off instead; any
  // other pair turns it back on.
  if (source == GL_ONE && destination == GL_ZERO) {
    gl().disable(GL_BLEND);
  } else {
    gl().enable(GL_BLEND);
    gl().blendFunc(source, destination);
  }
}

void bindTexture(GLuint texture) {
  bindTextureUnit(0, texture);
}

void bindTextureUnit(int unit, GLuint texture) {
  if (unit < 0 || unit >= kMaxTextureUnits) {
    logMessage("GLStateCache: texture unit %d is out of range 0..%d", unit, kMaxTextureUnits - 1);
    return;
  }
  State& s = state();
  // Whether or not the bind is skipped, the unit asked for ends up active: callers go on to set parameters
  // or upload into "the texture just bound", which GL resolves through the active unit.
  int wantedUnit = static_cast<int>(GL_TEXTURE0) + unit;
  // Example: unit 3 asks for GL_TEXTURE0 + 3; activeTexture is called only when another unit was
  // last active.
  if (s.activeUnit != wantedUnit) {
    s.activeUnit = wantedUnit;
    gl().activeTexture(static_cast<GLenum>(wantedUnit));
  }
  if (s.textures[unit] == static_cast<int>(texture)) return;
  s.textures[unit] = static_cast<int>(texture);
  gl().bindTexture(GL_TEXTURE_2D, texture);
}

void deleteTexture(GLuint texture) {
  State& s = state();
  for (int& bound : s.textures) {
    // GL may hand the deleted name out again; clearing every unit that holds it keeps that new
    // texture from being skipped as already bound.
    if (bound == static_cast<int>(texture)) bound = -1;
  }
  gl().deleteTextures(1, &texture);
}

void bindVertexArray(GLuint vertexArray) {
  // When unsupported, the cache is not touched either, so it keeps reporting 0.
  if (!renderHooks().supportsShareableVAO()) return;
  State& s = state();
  if (s.vertexArray == vertexArray) return;
  s.vertexArray = vertexArray;
  gl().bindVertexArrayOES(vertexArray);
}

void enableAttributes(uint32_t mask) {
  // Enable flags set while a vertex-array object is bound would go into that object, so the
  // default one is bound first.
  bindVertexArray(0);
  State& s = state();
  for (int i = 0; i < kMaxVertexAttributes; ++i) {
    uint32_t bit = 1u << i;
    bool wanted = (mask & bit) != 0;
    bool enabled = (s.attributes & bit) != 0;
    if (wanted == enabled) continue;
    if (wanted) {
      gl().enableVertexAttribArray(static_cast<GLuint>(i));
    } else {
      gl().disableVertexAttribArray(static_cast<GLuint>(i));
    }
  }
  s.attributes = mask;
}

void invalidate() {
  renderHooks().resetMatrixStacks();
  State& s = state();
  s.program = -1;
  for (int& t : s.textures) t = -1;
  s.blendSource = -1;
  s.blendDestination = -1;
  s.attributes = 0;
  s.vertexArray = 0;
}

void markProjectionDirty() {}

int currentProgram() {
  return state().program;
}
int boundTexture(int unit) {
  return unit >= 0 && unit < kMaxTextureUnits ? state().textures[unit] : -1;
}
int activeTextureUnit() {
  return state().activeUnit;
}
BlendFunc currentBlendFunc() {
  return {static_cast<GLenum>(state().blendSource), static_cast<GLenum>(state().blendDestination)};
}
uint32_t enabledAttributes() {
  return state().attributes;
}
GLuint boundVertexArray() {
  return state().vertexArray;
}

}  // namespace mirelo::GLStateCache
