#pragma once

// The GL state the engine set last: the current program, the texture of each of 16 texture units, the
// active unit, the blend function, the enabled vertex attributes and the bound vertex-array object. Each
// setter skips its GL call when the state asked for is already current. The cache stays truthful only while
// every such change in the engine goes through these functions. Main thread only.

#include <GLES2/gl2.h>

#include <cstdint>

#include "mirelo/render/BlendFunc.h"

namespace mirelo::GLStateCache {

constexpr int kMaxTextureUnits = 16;
constexpr int kMaxVertexAttributes = 16;

// Vertex attribute bits for enableAttributes (bit n = attribute location n).
constexpr uint32_t kVertexAttribFlagPosition = 1u << 0;
constexpr uint32_t kVertexAttribFlagColor = 1u << 1;
constexpr uint32_t kVertexAttribFlagTexCoord = 1u << 2;
constexpr uint32_t kVertexAttribFlagPosColorTex =
    kVertexAttribFlagPosition | kVertexAttribFlagColor | kVertexAttribFlagTexCoord;

void useProgram(GLuint program);
// Forgets the program when it is current, then deletes it.
void deleteProgram(GLuint program);

// (GL_ONE, GL_ZERO) disables blending; any other pair enables it with those factors.
void setBlendFunc(GLenum source, GLenum destination);

// bindTextureUnit on unit 0.
void bindTexture(GLuint texture);
// Binds the texture on the unit (0 to 15) and leaves that unit active, so that a following parameter or
// sub-image call reaches this texture even when the bind itself was skipped. Units outside 0..15 are
// refused with a log line.
void bindTextureUnit(int unit, GLuint texture);
// Forgets the texture on every unit that holds it, then deletes it.
void deleteTexture(GLuint texture);

// Binds the vertex-array object; does nothing when vertex-array objects are not supported.
void bindVertexArray(GLuint vertexArray);
// Unbinds any vertex-array object, then enables exactly the attribute locations flagged in the mask.
void enableAttributes(uint32_t mask);

// Forgets everything (the active unit excepted) and resets the director's matrix stacks.
void invalidate();
// Called whenever a projection is set; nothing depends on it.
void markProjectionDirty();

// What the cache currently believes (for diagnostics and tests).
int currentProgram();
int boundTexture(int unit);
int activeTextureUnit();  // GL_TEXTURE0 + unit, or -1 when never set
BlendFunc currentBlendFunc();
uint32_t enabledAttributes();
GLuint boundVertexArray();

}  // namespace mirelo::GLStateCache
