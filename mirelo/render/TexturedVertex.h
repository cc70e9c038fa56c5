#pragma once

#include "mirelo/foundation/ColorRGBA.h"
#include "mirelo/foundation/Vec2.h"
#include "mirelo/foundation/Vec3.h"

namespace mirelo {

// Texture coordinates of one vertex.
struct TexCoord {
  float u = 0.0f;
  float v = 0.0f;
};

// One vertex as the renderer uploads it: position, colour (normalised bytes) and texture coordinates, 24
// bytes with the colour at offset 12 and the texture coordinates at offset 16.
struct TexturedVertex {
  Vec3 vertices;
  ColorRGBA colors;
  TexCoord texCoords;
};
static_assert(sizeof(TexturedVertex) == 24, "vertex layout is uploaded as is");

// One vertex of the draw node: a 2D position, colour (normalised bytes) and texture coordinates, 20 bytes
// with the colour at offset 8 and the texture coordinates at offset 12.
struct TexturedVertex2D {
  Vec2 vertices;
  ColorRGBA colors;
  TexCoord texCoords;
};
static_assert(sizeof(TexturedVertex2D) == 20, "vertex layout is uploaded as is");

// Four vertices: top-left, bottom-left, top-right, bottom-right.
struct TexturedQuad {
  TexturedVertex tl;
  TexturedVertex bl;
  TexturedVertex tr;
  TexturedVertex br;
};
static_assert(sizeof(TexturedQuad) == 96, "quads are uploaded as is");

}  // namespace mirelo
