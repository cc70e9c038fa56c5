#pragma once

#include <GLES2/gl2.h>

namespace mirelo {

class VertexData;
struct IndexBuffer;

// A range of vertices (or of indices) drawn with one GL primitive type.
class Primitive {
 public:
  Primitive(VertexData* vertices, IndexBuffer* indices, GLenum type)
      : verts_(vertices), indices_(indices), type_(type) {}

  void setStart(int start) { start_ = start; }
  void setCount(int count) { count_ = count; }
  int getStart() const { return start_; }
  int getCount() const { return count_; }

  // Nothing without vertex data; indexed when there is an index buffer.
  void draw() const;

 private:
  VertexData* verts_ = nullptr;     // not owned
  IndexBuffer* indices_ = nullptr;  // not owned
  GLenum type_ = GL_POINTS;
  int start_ = 0;
  int count_ = 0;
};

}  // namespace mirelo
