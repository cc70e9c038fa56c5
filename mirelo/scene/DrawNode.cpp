/*
 * Collects node-space geometry into three growable vertex arrays, one each for triangles, points
 * and lines, and draws each array through its own custom command. init allocates the arrays, makes
 * a buffer per array (and a vertex array object where shareable ones are supported), and binds
 * each command to its draw step. addPolygon appends fill and border triangles and marks the array
 * dirty. draw records the transform and queues one command per non-empty array. When the renderer
 * runs a command, drawArray uploads a dirty array, binds its attributes and issues a single draw
 * call; clear empties the arrays but keeps their storage.
 */
#include "mirelo/scene/DrawNode.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "mirelo/foundation/Configuration.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/GLProgram.h"
#include "mirelo/render/GLProgramCache.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/RenderHooks.h"
#include "mirelo/render/Renderer.h"

namespace mirelo {

namespace {

// Starting sizes, in vertices, of the triangle, point and line arrays; addPolygon grows the
// triangle array beyond its starting size as shapes are added.
constexpr int32_t kTriangleCapacity = 512;
constexpr int32_t kPointCapacity = 64;
constexpr int32_t kLineCapacity = 256;
constexpr GLsizei kStride = sizeof(TexturedVertex2D);

// Turns a vector a quarter turn counter-clockwise, so (1, 0) becomes (0, 1); applied to an edge,
// this gives the edge's unnormalised normal.
Vec2 perp(const Vec2& v) {
  return Vec2(-v.y, v.x);
}

float dot(const Vec2& a, const Vec2& b) {
  return a.x * b.x + a.y * b.y;
}

TexturedVertex2D vertex(const Vec2& position, const ColorRGBA& color, const Vec2& texCoord) {
  return TexturedVertex2D{position, color, TexCoord{texCoord.x, texCoord.y}};
}

}  // namespace

// Returns null when allocation or init fails; a node whose init fails is deleted rather than
// autoreleased.
DrawNode* DrawNode::create() {
  auto* node = new (std::nothrow) DrawNode();
  if (node && node->init()) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

// Buffers are deleted first; vertex array objects exist only when useVAO_ was set, and the binding
// is cleared before they are deleted.
DrawNode::~DrawNode() {
  for (VertexArray* array : {&triangles_, &points_, &lines_}) {
    if (array->vbo != 0) gl().deleteBuffers(1, &array->vbo);
  }
  if (useVAO_) {
    GLStateCache::bindVertexArray(0);
    for (VertexArray* array : {&triangles_, &points_, &lines_}) {
      if (array->vao != 0) gl().deleteVertexArraysOES(1, &array->vao);
    }
  }
}

bool DrawNode::init() {
  blendFunc_ = BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  setGLProgramState(GLProgramState::getForProgramName(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));
  // Memory comes first: if any array cannot get its starting storage, init fails before any GL
  // object is made.
  if (!ensureCapacity(triangles_, kTriangleCapacity) || !ensureCapacity(points_, kPointCapacity) ||
      !ensureCapacity(lines_, kLineCapacity)) {
    return false;
  }
  useVAO_ = Configuration::getInstance()->supportsShareableVAO();
  for (VertexArray* array : {&triangles_, &lines_, &points_}) createGLObjects(*array);
  if (useVAO_) GLStateCache::bindVertexArray(0);
  gl().bindBuffer(GL_ARRAY_BUFFER, 0);
  triangles_.dirty = points_.dirty = lines_.dirty = true;
  // The draw steps are fixed for the node's life; only the transform they draw with changes per frame.
  // The triangles draw with the node's own program; points and lines with their fixed ones.
  setDrawStep(triangles_, GL_TRIANGLES, nullptr);
  setDrawStep(points_, GL_POINTS, GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE);
  setDrawStep(lines_, GL_LINES, GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR);
  return true;
}

void DrawNode::setDrawStep(VertexArray& array, GLenum mode, const char* programName) {
  // The lambda holds this and a reference to a member array, so it stays valid for the node's
  // life. A null program name makes the step look up the node's program at each draw, so a later
  // program change takes effect; only that step applies the node's blend function.
  array.command.func = [this, &array, mode, programName]() {
    GLProgram* program =
        programName ? GLProgramCache::getInstance()->getProgram(programName) : getGLProgram();
    drawArray(array, program, mode, programName == nullptr);
  };
}

void DrawNode::createGLObjects(VertexArray& array) {
  if (useVAO_) {
    // With vertex array objects, the enables and pointers below are recorded into this array's
    // object while its buffer is bound; without them, drawArray sets them on every draw.
    gl().genVertexArraysOES(1, &array.vao);
    GLStateCache::bindVertexArray(array.vao);
  }
  // The buffer's store is filled by the first draw: every array starts dirty, so an upload here would only
  // be overwritten.
  gl().genBuffers(1, &array.vbo);
  gl().bindBuffer(GL_ARRAY_BUFFER, array.vbo);
  if (useVAO_) {
    gl().enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    gl().enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    gl().enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    setVertexPointers();
  }
}

void DrawNode::setVertexPointers() {
  gl().vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kStride,
                           reinterpret_cast<const void*>(offsetof(TexturedVertex2D, vertices)));
  gl().vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                           reinterpret_cast<const void*>(offsetof(TexturedVertex2D, colors)));
  gl().vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
                           reinterpret_cast<const void*>(offsetof(TexturedVertex2D, texCoords)));
}

bool DrawNode::ensureCapacity(VertexArray& array, int64_t needed) {
  // A negative request is refused. Example: capacity 512, count 500 and needed 20 want 520, so the
  // array grows to 512 + max(512, 20) = 1024. From capacity 0, the array grows to exactly the
  // amount asked for.
  if (needed < 0) return false;
  const int64_t wanted = static_cast<int64_t>(array.count) + needed;
  if (array.capacity >= wanted) return true;
  const int64_t capacity = static_cast<int64_t>(array.capacity) + std::max<int64_t>(array.capacity, needed);
  // The GL counts vertices and sizes buffers in signed 32-bit values.
  if (capacity > std::numeric_limits<int32_t>::max() / kStride) {
    logMessage("DrawNode: %lld more vertices do not fit in one array", static_cast<long long>(needed));
    return false;
  }
  auto* grown = new (std::nothrow) TexturedVertex2D[static_cast<size_t>(capacity)];
  if (grown == nullptr) {
    logMessage("DrawNode: no memory for %lld vertices", static_cast<long long>(capacity));
    return false;
  }
  if (array.count > 0) std::memcpy(grown, array.vertices.get(), static_cast<size_t>(array.count) * kStride);
  array.vertices.reset(grown);
  array.capacity = static_cast<int32_t>(capacity);
  return true;
}

void DrawNode::addPolygon(const Vec2* vertices, int32_t count, const ColorRGBAF& fillColor, float borderWidth,
                          const ColorRGBAF& borderColor) {
  if (vertices == nullptr || count < 3) {
    logMessage("DrawNode: a polygon needs at least 3 vertices (%d given)",
               vertices ? static_cast<int>(count) : 0);
    return;
  }
  const bool outline = borderWidth > 0 && borderColor.a > 0;
  const int64_t n = count;
  // A fan of n - 2 triangles, plus two triangles per edge when there is a border: a bordered
  // square adds 3 * 2 + 6 * 4 = 30 vertices. The sum is computed in 64 bits so a large count
  // cannot wrap before ensureCapacity checks it.
  const int64_t added = 3 * (n - 2) + (outline ? 6 * n : 0);
  if (!ensureCapacity(triangles_, added)) return;

  TexturedVertex2D* out = triangles_.vertices.get() + triangles_.count;
  const ColorRGBA fill(fillColor);
  for (int64_t i = 0; i < n - 2; ++i) {
    *out++ = vertex(vertices[0], fill, Vec2::ZERO);
    *out++ = vertex(vertices[i + 1], fill, Vec2::ZERO);
    *out++ = vertex(vertices[i + 2], fill, Vec2::ZERO);
  }

  if (outline) {
    // Each vertex moves out and in along the mitre of its two edges: the sum of the edge normals scaled so
    // that both edges are offset by exactly the border width.
    std::vector<Vec2> offsets(static_cast<size_t>(n));
    std::vector<Vec2> normals(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
      const Vec2& p = vertices[(i - 1 + n) % n];
      const Vec2& c = vertices[i];
      const Vec2& q = vertices[(i + 1) % n];
      const Vec2 in = perp(c - p).getNormalized();
      const Vec2 out = perp(q - c).getNormalized();
      // Scaling by 1 / (1 + dot) makes the offset project to exactly 1 on both normals. At a
      // square's corner dot is 0, so the offset is in + out, of length sqrt 2, and each edge moves
      // by one border width.
      const double scale = 1.0 / (static_cast<double>(dot(in, out)) + 1.0);
      offsets[static_cast<size_t>(i)] = (in + out) * static_cast<float>(scale);
      normals[static_cast<size_t>(i)] = out;
    }
    const ColorRGBA border(borderColor);
    // Each edge from i to j becomes a quad of two triangles between its minus-offset side (a) and
    // its plus-offset side (b); the texture coordinate holds the edge normal, negated on the a
    // side.
    for (int64_t i = 0; i < n; ++i) {
      const int64_t j = (i + 1) % n;
      const Vec2& normal = normals[static_cast<size_t>(i)];
      const Vec2 inward = normal * -1.0f;
      const Vec2 ai = vertices[i] - offsets[static_cast<size_t>(i)] * borderWidth;
      const Vec2 aj = vertices[j] - offsets[static_cast<size_t>(j)] * borderWidth;
      const Vec2 bi = vertices[i] + offsets[static_cast<size_t>(i)] * borderWidth;
      const Vec2 bj = vertices[j] + offsets[static_cast<size_t>(j)] * borderWidth;
      *out++ = vertex(ai, border, inward);
      *out++ = vertex(aj, border, inward);
      *out++ = vertex(bj, border, normal);
      *out++ = vertex(ai, border, inward);
      *out++ = vertex(bi, border, normal);
      *out++ = vertex(bj, border, normal);
    }
  }

  triangles_.count += static_cast<int32_t>(added);
  triangles_.dirty = true;
}

void DrawNode::clear() {
  for (VertexArray* array : {&triangles_, &points_, &lines_}) {
    array->count = 0;
    array->dirty = true;
  }
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  // The draw steps read this later, when the renderer executes the queued commands; a second draw
  // before then replaces it for all of them.
  queuedTransform_ = transform;
  for (VertexArray* array : {&triangles_, &points_, &lines_}) {
    if (array->count == 0) continue;
    array->command.init(globalZOrder_, transform, flags);
    renderer->addCommand(&array->command);
  }
}

void DrawNode::drawArray(VertexArray& array, GLProgram* program, GLenum mode, bool setBlend) {
  if (program == nullptr) return;
  program->use();
  program->applyBuiltinUniformsFor(queuedTransform_);
  // Only the triangle step passes setBlend, so points and lines draw with whatever blend function
  // is current.
  if (setBlend) GLStateCache::setBlendFunc(blendFunc_.src, blendFunc_.dst);
  if (mode == GL_LINES) gl().lineWidth(2.0f);

  // The upload sends the whole storage of capacity vertices; arrays that are not dirty reuse the
  // contents already in the buffer.
  if (array.dirty) {
    gl().bindBuffer(GL_ARRAY_BUFFER, array.vbo);
    gl().bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(array.capacity) * kStride, array.vertices.get(),
                    GL_STREAM_DRAW);
    array.dirty = false;
  }
  // Without a vertex array object, the attributes must be enabled and pointed at this buffer on
  // every draw, because other draws change them in between.
  if (useVAO_) {
    GLStateCache::bindVertexArray(array.vao);
  } else {
    GLStateCache::enableAttributes(GLStateCache::kVertexAttribFlagPosColorTex);
    gl().bindBuffer(GL_ARRAY_BUFFER, array.vbo);
    setVertexPointers();
  }
  gl().drawArrays(mode, 0, array.count);
  gl().bindBuffer(GL_ARRAY_BUFFER, 0);
  if (useVAO_) GLStateCache::bindVertexArray(0);

  renderHooks().addDrawnBatchesAndVertices(1, array.count);
}

}  // namespace mirelo
