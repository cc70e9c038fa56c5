#include "mirelo/render/Renderer.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ioskit/gl/GLExtensions.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/MatrixKernels.h"
#include "mirelo/render/BatchCommand.h"
#include "mirelo/render/CustomCommand.h"
#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/GroupCommand.h"
#include "mirelo/render/GroupCommandManager.h"
#include "mirelo/render/MeshCommand.h"
#include "mirelo/render/PrimitiveCommand.h"
#include "mirelo/render/QuadCommand.h"
#include "mirelo/render/RenderHooks.h"
#include "mirelo/render/TrianglesCommand.h"

namespace mirelo {

namespace {

const void* byteOffset(size_t offset) {
  return reinterpret_cast<const void*>(offset);
}

// Draws the bound index buffer for a list of commands in as few calls as possible: consecutive commands
// of one material share a call, and a command that must not batch always starts a new one.
template <typename Command, typename IndexCount>
void drawMaterialRuns(const std::vector<Command*>& commands, IndexCount indexCount, uint32_t& lastMaterialID,
                      int64_t& drawnBatches, int64_t& drawnVertices) {
  int64_t start = 0;
  int64_t count = 0;
  auto drawRun = [&]() {
    gl().drawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                      byteOffset(static_cast<size_t>(start) * sizeof(uint16_t)));
    drawnBatches += 1;
    drawnVertices += count;
    start += count;
    count = 0;
  };
  for (Command* command : commands) {
    const uint32_t id = command->getMaterialID();
    if (id == Renderer::MATERIAL_ID_DO_NOT_BATCH || id != lastMaterialID) {
      if (count > 0) drawRun();
      command->useMaterial();
      lastMaterialID = id;
    }
    count += indexCount(command);
  }
  if (count > 0) drawRun();
}

// The vertex layout of TexturedVertex on attributes 0 (position), 1 (colour) and 2 (texture coordinates).
void setVertexPointers() {
  constexpr GLsizei stride = sizeof(TexturedVertex);
  gl().vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(TexturedVertex, vertices)));
  gl().vertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                           byteOffset(offsetof(TexturedVertex, colors)));
  gl().vertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(TexturedVertex, texCoords)));
}

// Copies count vertices to destination with their positions put through the model-view. The destination
// is only written, never read: it may be a buffer mapped for writing.
void copyTransformed(const TexturedVertex* source, TexturedVertex* destination, int count,
                     const Mat4& modelView) {
  static_assert(offsetof(TexturedVertex, vertices) == 0 && sizeof(Vec3) == 3 * sizeof(float),
                "a vertex starts with its three position floats");
  MatrixKernels::transformRecords(modelView.m, source, destination, count, sizeof(TexturedVertex));
}

}  // namespace

Renderer::Renderer()
    : verts_(static_cast<TexturedVertex*>(std::calloc(VBO_SIZE, sizeof(TexturedVertex)))),
      indices_(static_cast<uint16_t*>(std::calloc(INDEX_VBO_SIZE, sizeof(uint16_t)))),
      quadVerts_(static_cast<TexturedVertex*>(std::calloc(VBO_SIZE, sizeof(TexturedVertex)))) {
  groupCommandManager_ = new (std::nothrow) GroupCommandManager(this);
  commandGroupStack_.push(0);
  renderGroups_.emplace_back();
  batchedCommands_.reserve(BATCH_QUADCOMMAND_RESERVED_SIZE);
}

Renderer::~Renderer() {
  renderGroups_.clear();
  if (groupCommandManager_) groupCommandManager_->release();
  // GL objects exist only once initGLView ran (with a context current).
  if (glViewAssigned_) {
    gl().deleteBuffers(1, &triangleIndexBuffer_);
    gl().deleteBuffers(1, &quadIndexBuffer_);
    forEachStream([this](VertexStream& stream) {
      gl().deleteBuffers(1, &stream.vbo);
      if (useVAO_) gl().deleteVertexArraysOES(1, &stream.vao);
    });
    if (useVAO_) GLStateCache::bindVertexArray(0);
  }
}

void Renderer::initGLView() {
  // Made once: a second view keeps the buffers of the first rather than making (and losing track of) a
  // second set.
  if (glViewAssigned_) return;
  // The quads' index pattern is needed only until the GL has its copy.
  std::vector<uint16_t> quadIndices(INDEX_VBO_SIZE);
  for (int q = 0; q < MAX_QUADS; ++q) {
    uint16_t* index = &quadIndices[static_cast<size_t>(q) * 6];
    const auto base = static_cast<uint16_t>(q * 4);
    index[0] = base;
    index[1] = base + 1;
    index[2] = base + 2;
    index[3] = base + 3;
    index[4] = base + 2;
    index[5] = base + 1;
  }
  setupBuffer(quadIndices.data());
  glViewAssigned_ = true;
}

void Renderer::setupBuffer(const uint16_t* quadIndices) {
  useVAO_ = renderHooks().supportsShareableVAO();
  // Mapping is its own extension: a driver may offer vertex-array objects without it, or the reverse.
  useMapBuffer_ = ioskit::gl::GLExtensions::current().mapBuffer;
  if (useVAO_) {
    setupVBOAndVAO(quadIndices);
  } else {
    setupVBO(quadIndices);
  }
}

// With vertex-array objects or without, the same buffers: makeStream gives each stream its vertex-array
// object when they are used.
void Renderer::setupVBOAndVAO(const uint16_t* quadIndices) {
  makeBuffers(quadIndices);
}

void Renderer::setupVBO(const uint16_t* quadIndices) {
  makeBuffers(quadIndices);
}

// Only the quads' fixed index pattern gets storage here. A vertex buffer gets its storage at its first
// upload and more only when a later one does not fit (uploadVertices); the triangles' index buffer gets
// exactly what each batch fills. Storage of the full size made now would mostly never be drawn from, and
// the driver would allocate and clear megabytes for nothing.
void Renderer::makeBuffers(const uint16_t* quadIndices) {
  GLStateCache::bindVertexArray(0);
  gl().genBuffers(1, &triangleIndexBuffer_);
  gl().genBuffers(1, &quadIndexBuffer_);
  gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer_);
  gl().bufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(uint16_t) * INDEX_VBO_SIZE, quadIndices, GL_STATIC_DRAW);
  gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  makeStream(triangleStream_, triangleIndexBuffer_);
  quadStreams_.resize(kFirstQuadStreams);
  for (VertexStream& stream : quadStreams_) makeStream(stream, quadIndexBuffer_);
}

void Renderer::makeStream(VertexStream& stream, GLuint indexBuffer) {
  gl().genBuffers(1, &stream.vbo);
  if (!useVAO_) return;
  gl().genVertexArraysOES(1, &stream.vao);
  GLStateCache::bindVertexArray(stream.vao);
  gl().bindBuffer(GL_ARRAY_BUFFER, stream.vbo);
  gl().enableVertexAttribArray(0);
  gl().enableVertexAttribArray(1);
  gl().enableVertexAttribArray(2);
  setVertexPointers();
  gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
  GLStateCache::bindVertexArray(0);
  gl().bindBuffer(GL_ARRAY_BUFFER, 0);
  gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

Renderer::VertexStream& Renderer::nextQuadStream() {
  if (nextQuadStream_ == quadStreams_.size()) {
    quadStreams_.emplace_back();
    makeStream(quadStreams_.back(), quadIndexBuffer_);
  }
  return quadStreams_[nextQuadStream_++];
}

template <typename Write>
void Renderer::uploadAndBind(VertexStream& stream, GLuint indexBuffer, GLsizeiptr bytes,
                             TexturedVertex* staging, Write write) {
  if (useVAO_) GLStateCache::bindVertexArray(stream.vao);
  gl().bindBuffer(GL_ARRAY_BUFFER, stream.vbo);
  uploadVertices(stream, bytes, staging, write);
  if (useVAO_) {
    // The vertex-array object keeps the pointers into the buffer.
    gl().bindBuffer(GL_ARRAY_BUFFER, 0);
  } else {
    GLStateCache::enableAttributes(GLStateCache::kVertexAttribFlagPosColorTex);
    setVertexPointers();
  }
  gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
}

void Renderer::unbindStream() {
  if (useVAO_) {
    GLStateCache::bindVertexArray(0);
  } else {
    gl().bindBuffer(GL_ARRAY_BUFFER, 0);
    gl().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
}

template <typename Write>
void Renderer::uploadVertices(VertexStream& stream, GLsizeiptr bytes, TexturedVertex* staging, Write write) {
  if (bytes > stream.capacity) {
    // New storage only while the stream grows towards the most a frame gives it: twice what it had (a
    // few steps reach a steady size), never more than the batch can fill.
    constexpr GLsizeiptr most = static_cast<GLsizeiptr>(sizeof(TexturedVertex)) * VBO_SIZE;
    stream.capacity = std::min(most, std::max(bytes, 2 * stream.capacity));
    gl().bufferData(GL_ARRAY_BUFFER, stream.capacity, nullptr, GL_DYNAMIC_DRAW);
  }
  // Written in place, never orphaned: the driver would free the old storage and allocate new, hundreds of
  // kilobytes each frame.
  if (useMapBuffer_) {
    if (void* mapped = gl().mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES)) {
      write(static_cast<TexturedVertex*>(mapped));
      // A false result means the store was lost while mapped: fall through and upload by copy.
      if (gl().unmapBufferOES(GL_ARRAY_BUFFER) == GL_TRUE) return;
    }
  }
  write(staging);
  gl().bufferSubData(GL_ARRAY_BUFFER, 0, bytes, staging);
}

void Renderer::addCommand(RenderCommand* command) {
  addCommand(command, commandGroupStack_.top());
}

void Renderer::addCommand(RenderCommand* command, int renderQueue) {
  if (!command || renderQueue < 0 || static_cast<size_t>(renderQueue) >= renderGroups_.size()) {
    logMessage("Renderer: command refused (null command or render queue %d out of range)", renderQueue);
    return;
  }
  renderGroups_[static_cast<size_t>(renderQueue)].push(command);
}

void Renderer::pushGroup(int renderQueueID) {
  commandGroupStack_.push(renderQueueID);
}

void Renderer::popGroup() {
  // The base queue stays: popping it would leave later commands nowhere to go.
  if (commandGroupStack_.size() > 1) commandGroupStack_.pop();
}

int Renderer::createRenderQueue() {
  renderGroups_.emplace_back();
  return static_cast<int>(renderGroups_.size()) - 1;
}

void Renderer::render() {
  if (glViewAssigned_) {
    for (RenderQueue& queue : renderGroups_) queue.sort();
    visitRenderQueue(0);
  }
  clean();
}

void Renderer::set2DDepthState() {
  if (isDepthTestFor2D_) {
    gl().enable(GL_DEPTH_TEST);
    gl().depthMask(GL_TRUE);
  } else {
    gl().disable(GL_DEPTH_TEST);
    gl().depthMask(GL_FALSE);
  }
}

void Renderer::visitRenderQueue(size_t queueIndex) {
  // The queue is looked up by its index each time: a callback that makes a render queue moves them all.
  auto queue = [this, queueIndex]() -> RenderQueue& { return renderGroups_[queueIndex]; };
  queue().saveRenderState();

  auto processGroup = [this, &queue](RenderQueue::QueueGroup group) {
    // Walked in place, not copied (a copy would allocate every frame). The walk ends where the group
    // ended when it began (or sooner, should a callback empty it). A custom callback may queue commands,
    // into this queue too: those behind the walk (in this group or one already walked) are never drawn,
    // as the reset at the end of the render drops them; those in a group still to come are drawn with
    // it, in the order they were queued.
    const size_t count = queue().getSubQueue(group).size();
    // Each command lives in its own node: ask for the one a few places on while this one is processed.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < count; ++i) {
      const std::vector<RenderCommand*>& commands = queue().getSubQueue(group);
      if (i >= commands.size()) break;
      if (i + kAhead < commands.size()) __builtin_prefetch(commands[i + kAhead]);
      processRenderCommand(commands[i]);
    }
    flush();
  };

  if (!queue().getSubQueue(RenderQueue::GLOBALZ_NEG).empty()) {
    set2DDepthState();
    processGroup(RenderQueue::GLOBALZ_NEG);
  }
  if (!queue().getSubQueue(RenderQueue::OPAQUE_3D).empty()) {
    gl().depthMask(GL_TRUE);
    gl().enable(GL_DEPTH_TEST);
    processGroup(RenderQueue::OPAQUE_3D);
  }
  if (!queue().getSubQueue(RenderQueue::TRANSPARENT_3D).empty()) {
    gl().enable(GL_DEPTH_TEST);
    gl().depthMask(GL_FALSE);
    processGroup(RenderQueue::TRANSPARENT_3D);
  }
  if (!queue().getSubQueue(RenderQueue::GLOBALZ_ZERO).empty()) {
    set2DDepthState();
    processGroup(RenderQueue::GLOBALZ_ZERO);
  }
  if (!queue().getSubQueue(RenderQueue::GLOBALZ_POS).empty()) {
    processGroup(RenderQueue::GLOBALZ_POS);
  }

  queue().restoreRenderState();
}

void Renderer::processRenderCommand(RenderCommand* command) {
  const RenderCommand::Type type = command->getType();
  // Anything but a quad may change program, texture or blending behind the batcher's back (a custom
  // callback, a batch, a group): the next quad must apply its material whatever its id.
  if (type != RenderCommand::Type::QUAD_COMMAND) lastMaterialID_ = 0;

  switch (type) {
    case RenderCommand::Type::QUAD_COMMAND: {
      flush3D();
      if (filledIndex_ > 0) {
        drawBatchedTriangles();
        lastMaterialID_ = 0;
      }
      auto* quad = static_cast<QuadCommand*>(command);
      const int64_t count = quad->getQuadCount();
      if (count <= 0 || !quad->getQuads()) return;
      if (count > MAX_QUADS) {
        logMessage("Renderer: quad command of %lld quads refused (at most %d per command)",
                   static_cast<long long>(count), MAX_QUADS);
        return;
      }
      if (quad->isSkipBatching() || numberQuads_ + count > MAX_QUADS) drawBatchedQuads();
      batchQuadCommands_.push_back(quad);
      fillQuads(quad);
      if (quad->isSkipBatching()) drawBatchedQuads();
      break;
    }
    case RenderCommand::Type::TRIANGLES_COMMAND: {
      flush3D();
      if (numberQuads_ > 0) {
        drawBatchedQuads();
        lastMaterialID_ = 0;
      }
      auto* triangles = static_cast<TrianglesCommand*>(command);
      const int vertexCount = triangles->getVertexCount();
      const int indexCount = triangles->getIndexCount();
      if (vertexCount <= 0 || indexCount <= 0 || !triangles->getTriangles().verts ||
          !triangles->getTriangles().indices) {
        return;
      }
      if (vertexCount > VBO_SIZE || indexCount > INDEX_VBO_SIZE) {
        logMessage("Renderer: triangles command of %d vertices and %d indices refused (at most %d and %d)",
                   vertexCount, indexCount, VBO_SIZE, INDEX_VBO_SIZE);
        return;
      }
      if (triangles->isSkipBatching() || filledVertex_ + vertexCount > VBO_SIZE ||
          filledIndex_ + indexCount > INDEX_VBO_SIZE) {
        drawBatchedTriangles();
      }
      batchedCommands_.push_back(triangles);
      fillVerticesAndIndices(triangles);
      if (triangles->isSkipBatching()) drawBatchedTriangles();
      break;
    }
    case RenderCommand::Type::CUSTOM_COMMAND:
      flush();
      static_cast<CustomCommand*>(command)->execute();
      break;
    case RenderCommand::Type::BATCH_COMMAND:
      flush();
      static_cast<BatchCommand*>(command)->execute();
      break;
    case RenderCommand::Type::GROUP_COMMAND: {
      flush();
      const int id = static_cast<GroupCommand*>(command)->getRenderQueueID();
      // Queue 0 is the one being walked at the top; a group naming it (or a queue that does not exist)
      // would recurse for ever or read past the queues.
      if (id > 0 && static_cast<size_t>(id) < renderGroups_.size()) {
        visitRenderQueue(static_cast<size_t>(id));
      } else {
        logMessage("Renderer: group command with render queue %d ignored", id);
      }
      break;
    }
    case RenderCommand::Type::MESH_COMMAND: {
      flush2D();
      auto* mesh = static_cast<MeshCommand*>(command);
      if (mesh->isSkipBatching()) {
        flush3D();
        mesh->execute();
      } else if (!lastBatchedMeshCommand_) {
        mesh->preBatchDraw();
        mesh->batchDraw();
        lastBatchedMeshCommand_ = mesh;
      } else if (lastBatchedMeshCommand_->getMaterialID() == mesh->getMaterialID()) {
        mesh->batchDraw();
      } else {
        flush3D();
        mesh->preBatchDraw();
        mesh->batchDraw();
        lastBatchedMeshCommand_ = mesh;
      }
      break;
    }
    case RenderCommand::Type::PRIMITIVE_COMMAND:
      flush();
      static_cast<PrimitiveCommand*>(command)->execute();
      break;
    default:
      break;
  }
}

void Renderer::fillQuads(const QuadCommand* command) {
  // The quads are copied, and put through the model-view, when the batch is drawn (writeBatchedQuads):
  // straight into the buffer the GL reads, rather than into the quad vertices and from there once more.
  // Until then only other quad commands are processed, so what they point to stays as it is.
  numberQuads_ += static_cast<int>(command->getQuadCount());
}

void Renderer::writeBatchedQuads(TexturedVertex* destination) const {
  // Each command lives in its own node, far from the one before: ask for the commands and their quads a
  // few steps ahead, so that their cache misses overlap instead of stalling the copy one after another.
  constexpr size_t kCommandsAhead = 8, kQuadsAhead = 4;
  const size_t count = batchQuadCommands_.size();
  for (size_t i = 0; i < count; ++i) {
    if (i + kCommandsAhead < count) __builtin_prefetch(batchQuadCommands_[i + kCommandsAhead]);
    if (i + kQuadsAhead < count) {
      const QuadCommand* ahead = batchQuadCommands_[i + kQuadsAhead];
      __builtin_prefetch(&ahead->getModelView());
      __builtin_prefetch(ahead->getQuads());
      __builtin_prefetch(reinterpret_cast<const char*>(ahead->getQuads()) + 64);
      __builtin_prefetch(reinterpret_cast<const char*>(ahead->getQuads()) + sizeof(TexturedQuad) - 1);
    }
    const QuadCommand* command = batchQuadCommands_[i];
    const int vertices = static_cast<int>(command->getQuadCount()) * 4;
    copyTransformed(&command->getQuads()->tl, destination, vertices, command->getModelView());
    destination += vertices;
  }
}

void Renderer::fillVerticesAndIndices(const TrianglesCommand* command) {
  const auto& triangles = command->getTriangles();
  TexturedVertex* destination = &verts_[static_cast<size_t>(filledVertex_)];
  copyTransformed(triangles.verts, destination, triangles.vertCount, command->getModelView());
  for (int i = 0; i < triangles.indexCount; ++i) {
    indices_[static_cast<size_t>(filledIndex_ + i)] =
        static_cast<uint16_t>(filledVertex_ + triangles.indices[i]);
  }
  filledVertex_ += triangles.vertCount;
  filledIndex_ += triangles.indexCount;
}

void Renderer::drawBatchedQuads() {
  if (numberQuads_ <= 0 || batchQuadCommands_.empty()) return;

  const GLsizeiptr bytes = static_cast<GLsizeiptr>(sizeof(TexturedQuad)) * numberQuads_;
  uploadAndBind(nextQuadStream(), quadIndexBuffer_, bytes, quadVerts_.get(),
                [this](TexturedVertex* to) { writeBatchedQuads(to); });

  drawMaterialRuns(
      batchQuadCommands_, [](const QuadCommand* c) { return static_cast<int64_t>(c->getQuadCount()) * 6; },
      lastMaterialID_, drawnBatches_, drawnVertices_);

  unbindStream();
  batchQuadCommands_.clear();
  numberQuads_ = 0;
}

void Renderer::drawBatchedTriangles() {
  if (filledVertex_ <= 0 || filledIndex_ <= 0 || batchedCommands_.empty()) return;

  const GLsizeiptr bytes = static_cast<GLsizeiptr>(sizeof(TexturedVertex)) * filledVertex_;
  uploadAndBind(triangleStream_, triangleIndexBuffer_, bytes, verts_.get(),
                [this, bytes](TexturedVertex* to) {
                  if (to != verts_.get()) std::memcpy(to, verts_.get(), static_cast<size_t>(bytes));
                });
  gl().bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint16_t)) * filledIndex_,
                  indices_.get(), GL_STATIC_DRAW);

  drawMaterialRuns(
      batchedCommands_, [](const TrianglesCommand* c) { return static_cast<int64_t>(c->getIndexCount()); },
      lastMaterialID_, drawnBatches_, drawnVertices_);

  unbindStream();
  batchedCommands_.clear();
  filledVertex_ = 0;
  filledIndex_ = 0;
}

void Renderer::flush2D() {
  if (numberQuads_ > 0) {
    drawBatchedQuads();
    lastMaterialID_ = 0;
  }
  if (filledIndex_ > 0) {
    drawBatchedTriangles();
    lastMaterialID_ = 0;
  }
}

void Renderer::flush3D() {
  if (lastBatchedMeshCommand_) {
    lastBatchedMeshCommand_->postBatchDraw();
    lastBatchedMeshCommand_ = nullptr;
  }
}

void Renderer::flush() {
  flush2D();
  flush3D();
}

void Renderer::clean() {
  for (RenderQueue& queue : renderGroups_) queue.clear();
  batchedCommands_.clear();
  batchQuadCommands_.clear();
  filledVertex_ = 0;
  filledIndex_ = 0;
  numberQuads_ = 0;
  lastMaterialID_ = 0;
  lastBatchedMeshCommand_ = nullptr;
}

void Renderer::clear() {
  // A new frame: its batches take the quad streams from the first again.
  nextQuadStream_ = 0;
  gl().depthMask(GL_TRUE);
  gl().clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl().depthMask(GL_FALSE);
}

void Renderer::setDepthTest(bool enable) {
  if (enable) {
    gl().clearDepthf(1.0f);
    gl().enable(GL_DEPTH_TEST);
    gl().depthFunc(GL_LEQUAL);
  } else {
    gl().disable(GL_DEPTH_TEST);
  }
  isDepthTestFor2D_ = enable;
}

bool Renderer::checkVisibility(const Mat4& transform, const Size& size) {
  const Mat4* projection = renderHooks().cullingProjection();
  if (!projection) return true;

  // The node is judged where it is drawn: its rectangle through the model-view and the projection in
  // force (inside a scene's pass, the camera's view and projection), in clip space. A moved or scaled
  // scene, whose transform the model-view holds twice and the camera's view takes back once, is thus
  // tested in its place, in either projection.
  return MatrixKernels::rectReachesClipVolume(projection->m, transform.m, size.width, size.height);
}

}  // namespace mirelo
