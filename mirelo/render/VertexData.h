#pragma once

#include <GLES2/gl2.h>

#include <vector>

namespace mirelo {

struct VertexBuffer;

// The vertex streams of a primitive: one attribute each, read from a vertex buffer.
class VertexData {
 public:
  struct Stream {
    VertexBuffer* buffer = nullptr;  // not owned
    GLuint attribute = 0;
    GLint size = 0;
    GLenum type = GL_FLOAT;
    bool normalize = false;
    int offset = 0;
  };

  void addStream(const Stream& stream) { streams_.push_back(stream); }
  const std::vector<Stream>& getStreams() const { return streams_; }

  // Enables exactly the streams' attributes and sets their pointers.
  void use() const;

 private:
  std::vector<Stream> streams_;
};

}  // namespace mirelo
