/*
 * Builds and draws a solid-colour rectangle. initWithColor sets the colour and size,
 * setContentSize keeps four corner vertices in step with the size, and updateColor turns the
 * displayed colour and opacity into four float colours. Each frame, draw queues the custom command
 * and transforms the corners by the model-view on the processor. The command's callback then runs
 * onDraw, which feeds those corners and colours to the GPU as a four-vertex triangle strip.
 */
#include "mirelo/scene/LayerColor.h"

#include <cstdio>
#include <new>

#include "mirelo/render/CustomCommand.h"
#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/GLProgram.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/scene/Director.h"

namespace mirelo {

LayerColor::LayerColor() : customCommand_(std::make_unique<CustomCommand>()) {
  // Set once, reading the last draw's transform: a callback that carried it would be allocated anew every
  // frame. onDraw reads no flags, so none are kept for it.
  customCommand_->func = [this]() { onDraw(drawTransform_, 0); };
  blendFunc_ = BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
}

LayerColor::~LayerColor() = default;

// Returns an autoreleased layer, or null when allocation or init fails; a layer whose init failed
// is deleted here.
LayerColor* LayerColor::create() {
  auto* layer = new (std::nothrow) LayerColor();
  if (layer == nullptr) return nullptr;
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

LayerColor* LayerColor::create(const ColorRGBA& color) {
  auto* layer = new (std::nothrow) LayerColor();
  if (layer == nullptr) return nullptr;
  if (!layer->initWithColor(color)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool LayerColor::init() {
  const Size size = director_->getWinSize();
  return initWithColor(ColorRGBA(0, 0, 0, 0), size.width, size.height);
}

bool LayerColor::initWithColor(const ColorRGBA& color) {
  const Size size = director_->getWinSize();
  return initWithColor(color, size.width, size.height);
}

bool LayerColor::initWithColor(const ColorRGBA& color, float width, float height) {
  // This is Node's setContentSize, not this class's, so the vertices aren't written yet; they are
  // zeroed just below and then set by setContentSize at the end.
  Layer::setContentSize(director_->getWinSize());
  // Replaces the blend factors the constructor set.
  blendFunc_ = BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
  displayedColor_.r = realColor_.r = color.r;
  displayedColor_.g = realColor_.g = color.g;
  displayedColor_.b = realColor_.b = color.b;
  displayedOpacity_ = realOpacity_ = color.a;
  // Vertex 0 stays at the origin from here on, because setContentSize writes only vertices 1 to 3.
  for (Vec2& vertex : squareVertices_) vertex = Vec2(0, 0);
  updateColor();
  // Writes the vertices even when the size equals the window size already stored, since this
  // override sets them before Node's setter checks for no change.
  setContentSize(Size(width, height));
  setGLProgramState(GLProgramState::getForProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
  return true;
}

std::string LayerColor::getDescription() const {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "<LayerColor | Tag = %d>", static_cast<int>(tag_));
  return buffer;
}

void LayerColor::setContentSize(const Size& size) {
  // Corners in strip order (0,0), (w,0), (0,h), (w,h): for 100 by 50 that is (100,0), (0,50),
  // (100,50).
  squareVertices_[1] = Vec2(size.width, 0);
  squareVertices_[2] = Vec2(0, size.height);
  squareVertices_[3] = Vec2(size.width, size.height);
  Layer::setContentSize(size);
}

void LayerColor::updateColor() {
  for (ColorRGBAF& color : squareColors_) {
    // Every corner gets the same colour; 255 maps to 1.0 and 128 to about 0.502.
    color.r = displayedColor_.r / 255.0f;
    color.g = displayedColor_.g / 255.0f;
    color.b = displayedColor_.b / 255.0f;
    color.a = displayedOpacity_ / 255.0f;
  }
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  // The command only draws later, when the renderer runs it; drawTransform_ holds this transform
  // for its callback.
  customCommand_->init(globalZOrder_, transform, flags);
  drawTransform_ = transform;
  renderer->addCommand(customCommand_.get());

  // The vertices go to the GPU already in eye space (the program applies only the projection).
  for (int i = 0; i < 4; ++i) {
    Vec4 pos(squareVertices_[i].x, squareVertices_[i].y, positionZ_, 1);
    transform.transformVector(&pos);
    // Divides by w; for an affine model-view w stays 1 and the division changes nothing.
    noMVPVertices_[i] = Vec3(pos.x / pos.w, pos.y / pos.w, pos.z / pos.w);
  }
}

void LayerColor::onDraw(const Mat4& transform, uint32_t /*flags*/) {
  GLProgram* program = getGLProgram();
  if (program == nullptr) return;
  program->use();
  program->applyBuiltinUniformsFor(transform);

  GLStateCache::enableAttributes((1u << GLProgram::VERTEX_ATTRIB_POSITION) |
                                 (1u << GLProgram::VERTEX_ATTRIB_COLOR));
  // With buffer 0 bound, the pointers below name the arrays in this object's memory, which are
  // read at the draw call.
  gl().bindBuffer(GL_ARRAY_BUFFER, 0);
  gl().vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, noMVPVertices_);
  gl().vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, squareColors_);
  GLStateCache::setBlendFunc(blendFunc_.src, blendFunc_.dst);
  // Four vertices as a triangle strip make the two triangles of the rectangle.
  gl().drawArrays(GL_TRIANGLE_STRIP, 0, 4);

  if (Renderer* renderer = director_->getRenderer()) {
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(4);
  }
}

}  // namespace mirelo
