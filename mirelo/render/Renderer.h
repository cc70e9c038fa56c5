#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stack>
#include <vector>

#include "mirelo/foundation/Mat4.h"
#include "mirelo/foundation/Size.h"
#include "mirelo/render/RenderQueue.h"
#include "mirelo/render/TexturedVertex.h"

namespace mirelo {

class GroupCommandManager;
class MeshCommand;
class QuadCommand;
class RenderCommand;
class TrianglesCommand;

// Turns the render commands queued during a visit into GL draw calls: sorts them, walks the groups with
// the depth state each needs, merges consecutive quads (and triangles) of one material into one indexed
// draw, and forgets the frame's commands. Owned by the director; main thread only.
class Renderer {
 public:
  static constexpr int VBO_SIZE = 65536;
  static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6 / 4;
  static constexpr int BATCH_QUADCOMMAND_RESERVED_SIZE = 64;
  static constexpr int MATERIAL_ID_DO_NOT_BATCH = 0;
  static constexpr int MAX_QUADS = VBO_SIZE / 4;

  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Fills the quad indices and creates the GL buffers, once; from then on render draws.
  void initGLView();

  // Queues the command in the render queue on top of the group stack. The command must stay alive until
  // the next render.
  void addCommand(RenderCommand* command);
  void addCommand(RenderCommand* command, int renderQueue);
  void pushGroup(int renderQueueID);
  void popGroup();
  int createRenderQueue();

  // Draws everything queued (once initGLView has run) and forgets it.
  void render();
  // Depth mask on, clears colour and depth, depth mask off. A frame starts with it.
  void clear();

  void setDepthTest(bool enable);
  bool getDepthTest() const { return isDepthTestFor2D_; }

  // Whether a node of this size under this transform can be on screen.
  bool checkVisibility(const Mat4& transform, const Size& size);

  int64_t getDrawnBatches() const { return drawnBatches_; }
  void addDrawnBatches(int64_t number) { drawnBatches_ += number; }
  int64_t getDrawnVertices() const { return drawnVertices_; }
  void addDrawnVertices(int64_t number) { drawnVertices_ += number; }
  void clearDrawStats() {
    drawnBatches_ = 0;
    drawnVertices_ = 0;
  }

  GroupCommandManager* getGroupCommandManager() const { return groupCommandManager_; }
  bool isGLViewAssigned() const { return glViewAssigned_; }
  size_t getRenderQueueCount() const { return renderGroups_.size(); }

 protected:
  // Each gives the quads' index buffer the pattern (MAX_QUADS quads of six indices).
  void setupBuffer(const uint16_t* quadIndices);
  void setupVBOAndVAO(const uint16_t* quadIndices);
  void setupVBO(const uint16_t* quadIndices);
  // What both set-ups make: the two index buffers and the first vertex streams.
  void makeBuffers(const uint16_t* quadIndices);

  // A vertex buffer (with its vertex-array object, where those are used) whose storage only grows: each
  // upload writes into the storage it has, so a steady frame makes the driver allocate nothing.
  struct VertexStream {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLsizeiptr capacity = 0;  // bytes of storage the buffer has
  };
  // The quads' streams are used in turn within a frame, one per batch drawn, so that no upload writes a
  // stream a draw of the same frame may still read; the next frame (clear) starts again from the first,
  // whose draws were issued a whole frame, and a present, earlier. A frame with more batches than ever
  // before adds streams, which are kept for the frames after it.
  static constexpr int kFirstQuadStreams = 8;
  VertexStream& nextQuadStream();
  // Gives a new stream its buffer (and its vertex-array object, fed from the buffer and the index buffer).
  void makeStream(VertexStream& stream, GLuint indexBuffer);
  // Puts `bytes` of vertices into the stream, which must be bound as the array buffer; write(destination)
  // writes them, straight into the buffer where it can be mapped, else into staging, which is then copied.
  template <typename Write>
  void uploadVertices(VertexStream& stream, GLsizeiptr bytes, TexturedVertex* staging, Write write);
  // Binds the stream, uploads into it as uploadVertices does, and leaves it ready to draw from with the
  // index buffer: through its vertex-array object where those are used, else through the attribute
  // pointers. unbindStream undoes the binding after the draws.
  template <typename Write>
  void uploadAndBind(VertexStream& stream, GLuint indexBuffer, GLsizeiptr bytes, TexturedVertex* staging,
                     Write write);
  void unbindStream();
  template <typename Each>
  void forEachStream(Each each) {
    each(triangleStream_);
    for (VertexStream& stream : quadStreams_) each(stream);
  }

  void visitRenderQueue(size_t queueIndex);
  void processRenderCommand(RenderCommand* command);
  void set2DDepthState();

  void fillQuads(const QuadCommand* command);
  // Writes the batched quad commands' quads, through their model-views, one after another.
  void writeBatchedQuads(TexturedVertex* destination) const;
  void fillVerticesAndIndices(const TrianglesCommand* command);
  void drawBatchedQuads();
  void drawBatchedTriangles();
  void flush();
  void flush2D();
  void flush3D();
  void clean();

  std::stack<int> commandGroupStack_;
  std::vector<RenderQueue> renderGroups_;

  uint32_t lastMaterialID_ = 0;
  MeshCommand* lastBatchedMeshCommand_ = nullptr;
  std::vector<TrianglesCommand*> batchedCommands_;
  std::vector<QuadCommand*> batchQuadCommands_;

  // The fixed arrays are allocated once; batching allocates nothing per frame. They come zeroed from the
  // system, so that only the part frames fill becomes resident (a full vertex array is 1.5 MB).
  struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
  };
  template <class T>
  using ZeroedArray = std::unique_ptr<T[], FreeDeleter>;
  ZeroedArray<TexturedVertex> verts_;
  ZeroedArray<uint16_t> indices_;
  VertexStream triangleStream_;
  GLuint triangleIndexBuffer_ = 0;
  int filledVertex_ = 0;
  int filledIndex_ = 0;

  ZeroedArray<TexturedVertex> quadVerts_;
  std::vector<VertexStream> quadStreams_;
  size_t nextQuadStream_ = 0;
  GLuint quadIndexBuffer_ = 0;
  int numberQuads_ = 0;

  bool glViewAssigned_ = false;
  bool useVAO_ = false;        // vertex-array objects, decided by initGLView
  bool useMapBuffer_ = false;  // buffer mapping, probed on its own
  int64_t drawnBatches_ = 0;
  int64_t drawnVertices_ = 0;
  bool isDepthTestFor2D_ = false;
  GroupCommandManager* groupCommandManager_ = nullptr;
};

}  // namespace mirelo
