#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>

#include "mirelo/foundation/ColorRGBAF.h"
#include "mirelo/foundation/Vec2.h"
#include "mirelo/render/BlendFunc.h"
#include "mirelo/render/CustomCommand.h"
#include "mirelo/render/TexturedVertex.h"
#include "mirelo/scene/Node.h"

namespace mirelo {

class GLProgram;

// A node that collects simple geometry in node space (filled polygons with an optional border; the arrays
// for points and lines are kept ready) and draws each non-empty array with one glDrawArrays through a
// custom command. The vertices are transformed on the GPU with the node's model-view.
class DrawNode : public Node {
 public:
  static DrawNode* create();

  bool init() override;
  using Node::draw;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  // A filled polygon (a fan from the first vertex) and, when the border width and the border's alpha are
  // both above 0, a border reaching borderWidth to each side of the outline. Fewer than three vertices, or
  // more than the arrays can count, add nothing and log why.
  void addPolygon(const Vec2* vertices, int32_t count, const ColorRGBAF& fillColor, float borderWidth,
                  const ColorRGBAF& borderColor);
  // Forgets every shape; nothing is drawn until something is added again.
  void clear();

  const BlendFunc& getBlendFunc() const { return blendFunc_; }
  void setBlendFunc(const BlendFunc& blendFunc) { blendFunc_ = blendFunc; }

  // What the triangle array holds (for checks and diagnostics).
  int32_t getTriangleVertexCount() const { return triangles_.count; }
  int32_t getTriangleCapacity() const { return triangles_.capacity; }
  const TexturedVertex2D* getTriangleVertices() const { return triangles_.vertices.get(); }

  DrawNode(const DrawNode&) = delete;
  DrawNode& operator=(const DrawNode&) = delete;

 protected:
  DrawNode() = default;
  ~DrawNode() override;

 private:
  // One growable vertex array with its GL objects and its command.
  struct VertexArray {
    GLuint vao = 0;
    GLuint vbo = 0;
    int32_t capacity = 0;
    int32_t count = 0;
    std::unique_ptr<TexturedVertex2D[]> vertices;
    bool dirty = true;
    CustomCommand command;
  };

  // Room for `needed` more vertices: grows by max(capacity, needed). False (with a log line) when the
  // count would overflow or the memory cannot be had; the array is then unchanged.
  static bool ensureCapacity(VertexArray& array, int64_t needed);
  void createGLObjects(VertexArray& array);
  static void setVertexPointers();
  // Points the array's command at its draw step, once: the step reads the transform of the last draw.
  void setDrawStep(VertexArray& array, GLenum mode, const char* programName);
  void drawArray(VertexArray& array, GLProgram* program, GLenum mode, bool setBlend);

  VertexArray triangles_;
  VertexArray points_;
  VertexArray lines_;
  BlendFunc blendFunc_{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  Mat4 queuedTransform_;  // the transform the queued commands draw with
  bool useVAO_ = false;
};

}  // namespace mirelo
