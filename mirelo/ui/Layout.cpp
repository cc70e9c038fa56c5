/*
 * Implements a widget container that places its widget children with a layout manager chosen by
 * layoutType_. It can clip its contents with a stencil or a scissor, and it draws an optional
 * colour, gradient or image backdrop as protected children. Layout work is deferred: adding,
 * removing, resizing and entering the scene set layoutDirty_, and visit runs doLayout before
 * drawing. Clipping queues render commands whose callbacks run at draw time, in order, with the
 * file-wide stencilLayer tracking nesting. Directional focus searches recurse up into enclosing
 * layouts and down into child layouts, guarded by the file-wide FocusSearch record.
 */
#include "mirelo/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <set>
#include <tuple>

#include "mirelo/foundation/AffineTransform.h"
#include "mirelo/foundation/ColorRGBA.h"
#include "mirelo/foundation/ColorRGBAF.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/GLProgram.h"
#include "mirelo/render/GLProgramCache.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/GroupCommand.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/DrawNode.h"
#include "mirelo/scene/LayerColor.h"
#include "mirelo/scene/LayerGradient.h"
#include "mirelo/ui/LinearHorizontalLayoutManager.h"
#include "mirelo/ui/LinearLayoutParameter.h"
#include "mirelo/ui/LinearVerticalLayoutManager.h"
#include "mirelo/ui/ObjectFactory.h"
#include "mirelo/ui/RelativeLayoutManager.h"
#include "mirelo/ui/RelativeLayoutParameter.h"
#include "mirelo/ui/Scale9Sprite.h"

namespace mirelo::ui {

MIRELO_UI_REGISTER_WIDGET_TYPE(Layout)

namespace {

// The stencil bit of the clipping layout whose contents are being drawn; -1 outside any.
int32_t stencilLayer = -1;

// One focus search asks each layout about each widget once (per kind of question). Rules that hand the
// focus up to an enclosing layout and down into child layouts can otherwise come back to a question
// already being answered and go round for ever; the repeat ends the search where the focus is.
struct FocusSearch {
  // Counts nested FocusSearchScope objects, so the record of questions is cleared only when the
  // outermost search returns.
  int depth = 0;
  // Each key is the layout asked, the widget it was asked about, and whether focus was being
  // handed to it.
  std::set<std::tuple<const Widget*, const Widget*, bool>> asked;
};
FocusSearch focusSearch;

class FocusSearchScope {
 public:
  FocusSearchScope() { ++focusSearch.depth; }
  ~FocusSearchScope() {
    if (--focusSearch.depth == 0) focusSearch.asked.clear();
  }
  FocusSearchScope(const FocusSearchScope&) = delete;
  FocusSearchScope& operator=(const FocusSearchScope&) = delete;
  // False when the question was asked before in this search.
  static bool firstTime(const Widget* layout, const Widget* current, bool passing) {
    // emplace reports false when the same triple is already present.
    return focusSearch.asked.emplace(layout, current, passing).second;
  }
};

Layout* asLayout(Node* node) {
  return dynamic_cast<Layout*>(node);
}

float distance(const Vec2& a, const Vec2& b) {
  return (a - b).length();
}

}  // namespace

Layout* Layout::create() {
  auto* layout = new (std::nothrow) Layout();
  if (layout && layout->init()) {
    layout->autorelease();
    return layout;
  }
  delete layout;
  return nullptr;
}

Layout::Layout() = default;

// Releases the retain taken in setClippingEnabled, because the stencil node is never added as a
// child.
Layout::~Layout() {
  if (clippingStencil_) {
    clippingStencil_->release();
    clippingStencil_ = nullptr;
  }
}

bool Layout::init() {
  if (!Widget::init()) return false;
  // A layout takes its size from its content size, not from a renderer, and starts at zero size
  // with its anchor at the origin.
  setSizeFromRenderer(false);
  setContentSize(Size::ZERO);
  setAnchorPoint(Vec2::ZERO);
  // The default rule for handing focus to a child picks the nearest one; chooseChildSearch
  // replaces it before each hand-over.
  passFocusCallback_ = [this](FocusDirection direction, Widget* base) {
    return nearestChildIndex(direction, base);
  };
  return true;
}

int32_t Layout::currentStencilLayer() {
  return stencilLayer;
}

// ---------------------------------------------------------------------------------------------
// Children

void Layout::addChild(Node* child) {
  // A null child goes to the base unchanged, without reading its z-order or tag.
  if (child == nullptr) {
    Widget::addChild(child);
    return;
  }
  // Forwards the child's own z-order and tag, so that the three-argument overload supplies the
  // layout parameter.
  addChild(child, child->getLocalZOrder(), child->getTag());
}

void Layout::addChild(Node* child, int32_t localZOrder) {
  if (child == nullptr) {
    Widget::addChild(child, localZOrder);
    return;
  }
  addChild(child, localZOrder, child->getTag());
}

void Layout::addChild(Node* child, int32_t localZOrder, int32_t tag) {
  // The child gets a parameter that matches the layout type before it is added, so the manager
  // finds one of the kind it expects.
  if (auto* widget = dynamic_cast<Widget*>(child)) supplyLayoutParameter(widget);
  Widget::addChild(child, localZOrder, tag);
  layoutDirty_ = true;
}

void Layout::addChild(Node* child, int32_t localZOrder, const std::string& name) {
  if (auto* widget = dynamic_cast<Widget*>(child)) supplyLayoutParameter(widget);
  Widget::addChild(child, localZOrder, name);
  layoutDirty_ = true;
}

void Layout::removeChild(Node* child, bool cleanup) {
  Widget::removeChild(child, cleanup);
  layoutDirty_ = true;
}

void Layout::removeAllChildren() {
  removeAllChildrenWithCleanup(true);
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
  Widget::removeAllChildrenWithCleanup(cleanup);
  layoutDirty_ = true;
}

void Layout::supplyLayoutParameter(Widget* widget) {
  if (widget == nullptr) return;
  LayoutParameter* current = widget->getLayoutParameter();
  // An existing parameter of the right kind is kept; otherwise a new one replaces it. For example,
  // a LinearLayoutParameter on a child of a RELATIVE layout becomes a fresh
  // RelativeLayoutParameter. Other layout types leave the parameter untouched.
  switch (layoutType_) {
    case RELATIVE:
      if (dynamic_cast<RelativeLayoutParameter*>(current) == nullptr)
        widget->setLayoutParameter(RelativeLayoutParameter::create());
      break;
    case VERTICAL:
    case HORIZONTAL:
      if (dynamic_cast<LinearLayoutParameter*>(current) == nullptr)
        widget->setLayoutParameter(LinearLayoutParameter::create());
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Layout passes

void Layout::setLayoutType(int32_t type) {
  layoutType_ = type;
  // Existing children are checked again, because the kind of parameter they need may have changed.
  for (Node* child : children_) {
    if (auto* widget = dynamic_cast<Widget*>(child)) supplyLayoutParameter(widget);
  }
  layoutDirty_ = true;
}

void Layout::forceLayout() {
  // Marking the layout dirty makes doLayout run even when nothing else has changed.
  layoutDirty_ = true;
  doLayout();
}

void Layout::doLayout() {
  if (!layoutDirty_) return;
  // Children are sorted first, so the manager works through them in their sorted order. A new
  // manager is created on every pass. If the type matches none of the three cases, no manager
  // runs, but the flag is still cleared.
  sortAllChildren();
  if (LayoutManager* manager = createLayoutManager()) manager->doLayout(this);
  layoutDirty_ = false;
}

LayoutManager* Layout::createLayoutManager() {
  switch (layoutType_) {
    case VERTICAL:
      return LinearVerticalLayoutManager::create();
    case HORIZONTAL:
      return LinearHorizontalLayoutManager::create();
    case RELATIVE:
      return RelativeLayoutManager::create();
    default:
      return nullptr;
  }
}

// ---------------------------------------------------------------------------------------------
// Life cycle and size

void Layout::onEnter() {
  if (offerEnterToScript()) return;
  Widget::onEnter();
  // The stencil node is outside the child list, so it is entered and exited by hand along with the
  // layout.
  if (clippingStencil_) clippingStencil_->onEnter();
  // Layout and the cached clip rectangle are both recomputed after entering, since the world
  // position may differ.
  layoutDirty_ = true;
  clippingRectDirty_ = true;
}

void Layout::onExit() {
  Widget::onExit();
  if (clippingStencil_) clippingStencil_->onExit();
  // The group's queue belongs to the renderer that drew it; a layout out of the scene gives it back, so
  // that it never outlives that renderer. The next stencil-clipped draw takes a new one.
  clippingGroup_.reset();
}

void Layout::onSizeChanged() {
  Widget::onSizeChanged();
  // The stencil rectangle follows the new content size. The backdrop image is re-centred, and it
  // is stretched to the size only under nine-slice.
  reshapeStencil();
  layoutDirty_ = true;
  clippingRectDirty_ = true;
  const Size& size = getContentSize();
  if (backdropImage_) {
    backdropImage_->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
    if (backdropNineSlice_) backdropImage_->setStretchedSize(size);
  }
  if (solidLayer_) solidLayer_->setContentSize(size);
  if (gradientLayer_) gradientLayer_->setContentSize(size);
}

// ---------------------------------------------------------------------------------------------
// Drawing and clipping

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!visible_) return;
  // Renderer sizes and layout are brought up to date before anything is drawn; each step does work
  // only when dirty.
  updateRendererSizes();
  doLayout();
  if (!clippingEnabled_) {
    Widget::visit(renderer, parentTransform, parentFlags);
    return;
  }
  // With clipping on and a mode that is neither STENCIL nor SCISSOR, nothing is drawn.
  switch (clippingMode_) {
    case STENCIL:
      stencilClippingVisit(renderer, parentTransform, parentFlags);
      break;
    case SCISSOR:
      scissorClippingVisit(renderer, parentTransform, parentFlags);
      break;
    default:
      break;
  }
}

void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!visible_) return;
  const uint32_t flags = processParentFlags(parentTransform, parentFlags);
  director_->pushMatrix(MatrixStackType::MODELVIEW, modelViewTransform_);

  // The group command is created once and reused. Everything queued until popGroup goes into its
  // queue, so the stencil steps and the children run together in this order.
  if (!clippingGroup_) clippingGroup_ = std::make_unique<GroupCommand>(renderer);
  clippingGroup_->init(globalZOrder_);
  renderer->addCommand(clippingGroup_.get());
  renderer->pushGroup(clippingGroup_->getRenderQueueID());

  beforeStencilCommand_.initGlobalOrder(globalZOrder_);
  // These callbacks run when the renderer executes the queue, not now. The first clears and
  // prepares this layout's bit, the stencil node then draws its shape into that bit, and the
  // second switches to testing against it.
  beforeStencilCommand_.func = [this]() { beginStencilClip(); };
  renderer->addCommand(&beforeStencilCommand_);
  if (clippingStencil_) clippingStencil_->visit(renderer, modelViewTransform_, flags);
  afterStencilCommand_.initGlobalOrder(globalZOrder_);
  afterStencilCommand_.func = [this]() { armStencilTest(); };
  renderer->addCommand(&afterStencilCommand_);

  visitChildrenAndDraw(renderer, flags);

  afterVisitCommand_.initGlobalOrder(globalZOrder_);
  // Restores the saved stencil state after the children; popGroup matches the earlier pushGroup.
  afterVisitCommand_.func = [this]() { endStencilClip(); };
  renderer->addCommand(&afterVisitCommand_);
  renderer->popGroup();
  director_->popMatrix(MatrixStackType::MODELVIEW);
}

void Layout::beginStencilClip() {
  // The outermost clipping layout gets bit 0, and each nested one the next bit.
  ++stencilLayer;
  GLint bits = 0;
  gl().getIntegerv(GL_STENCIL_BITS, &bits);
  // Each nested clipping layout needs a stencil bit of its own. Past the last one the contents still draw,
  // clipped by the layouts around but not by this one.
  stencilSkipped_ = stencilLayer >= bits || stencilLayer >= 31;
  if (stencilSkipped_) {
    // Logged once per layout, not on every frame.
    if (!stencilShortageLogged_) {
      logMessage("Layout: no stencil bit left for clipping at depth %d (the surface has %d); drawn unclipped",
                 static_cast<int>(stencilLayer) + 1, static_cast<int>(bits));
      stencilShortageLogged_ = true;
    }
    return;
  }
  const GLuint mask = 1u << stencilLayer;
  // The mask covers this bit and every lower bit, so the later test needs this layout's bit and
  // every enclosing layout's bit set. For stencilLayer 2: mask 0b100, stencilLayerMask_ 0b111.
  stencilLayerMask_ = mask | (mask - 1);

  // The whole stencil state and the depth write mask are saved so that armStencilTest and
  // endStencilClip can put them back.
  savedStencil_.testEnabled = gl().isEnabled(GL_STENCIL_TEST) == GL_TRUE;
  gl().getIntegerv(GL_STENCIL_WRITEMASK, &savedStencil_.writeMask);
  gl().getIntegerv(GL_STENCIL_FUNC, &savedStencil_.func);
  gl().getIntegerv(GL_STENCIL_REF, &savedStencil_.ref);
  gl().getIntegerv(GL_STENCIL_VALUE_MASK, &savedStencil_.valueMask);
  gl().getIntegerv(GL_STENCIL_FAIL, &savedStencil_.fail);
  gl().getIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &savedStencil_.passDepthFail);
  gl().getIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &savedStencil_.passDepthPass);
  gl().getBooleanv(GL_DEPTH_WRITEMASK, &savedStencil_.depthWriteMask);

  gl().enable(GL_STENCIL_TEST);
  // Only this layout's bit is written. Depth writes are off so that neither the full-screen quad
  // nor the stencil shape changes the depth buffer.
  gl().stencilMask(mask);
  gl().depthMask(GL_FALSE);
  // Clear this layer's bit everywhere, then set it wherever the stencil shape covers.
  gl().stencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
  gl().stencilOp(GL_ZERO, GL_KEEP, GL_KEEP);
  drawFullScreenQuad();
  gl().stencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
  // Now the fail operation writes the reference value, which is the mask, so each fragment of the
  // stencil shape sets this bit.
  gl().stencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
}

void Layout::drawFullScreenQuad() {
  Director* director = Director::getInstance();
  // Identity model-view and projection matrices make the corners -1..1 span the whole viewport in
  // clip space.
  director->pushMatrix(MatrixStackType::MODELVIEW);
  director->loadIdentityMatrix(MatrixStackType::MODELVIEW);
  director->pushMatrix(MatrixStackType::PROJECTION);
  director->loadIdentityMatrix(MatrixStackType::PROJECTION);

  GLProgram* program = GLProgramCache::getInstance()->getProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
  if (program) {
    program->use();
    const GLfloat white[4] = {1, 1, 1, 1};
    // The location from the table the program read when it linked, not a GL query on every clipped draw.
    const Uniform* color = program->getUniform("u_color");
    // When the uniform is not found, location -1 is passed, and GL ignores uniform writes to -1.
    program->setUniform4fv(color ? color->location : -1, white, 1);
    program->applyBuiltinUniforms();
    GLStateCache::enableAttributes(GLStateCache::kVertexAttribFlagPosition);
    const GLfloat corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    // Unbinding the array buffer makes the attribute pointer read the local corners array from
    // client memory.
    gl().bindBuffer(GL_ARRAY_BUFFER, 0);
    gl().vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, corners);
    gl().drawArrays(GL_TRIANGLE_FAN, 0, 4);
    if (Renderer* renderer = director->getRenderer()) {
      // The quad is added to the renderer's draw statistics.
      renderer->addDrawnBatches(1);
      renderer->addDrawnVertices(4);
    }
  }

  director->popMatrix(MatrixStackType::PROJECTION);
  director->popMatrix(MatrixStackType::MODELVIEW);
}

void Layout::armStencilTest() {
  if (stencilSkipped_) return;
  // Depth writes come back for the children, while the stencil stays as drawn.
  gl().depthMask(savedStencil_.depthWriteMask);
  // GL_EQUAL with the reference and the mask both set to stencilLayerMask_ passes only where bits
  // 0 to stencilLayer are all set, that is, inside this shape and every enclosing one. GL_KEEP
  // stops the children from changing the stencil.
  gl().stencilFunc(GL_EQUAL, static_cast<GLint>(stencilLayerMask_), stencilLayerMask_);
  gl().stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void Layout::endStencilClip() {
  if (!stencilSkipped_) {
    gl().stencilFunc(static_cast<GLenum>(savedStencil_.func), savedStencil_.ref,
                     static_cast<GLuint>(savedStencil_.valueMask));
    gl().stencilOp(static_cast<GLenum>(savedStencil_.fail), static_cast<GLenum>(savedStencil_.passDepthFail),
                   static_cast<GLenum>(savedStencil_.passDepthPass));
    gl().stencilMask(static_cast<GLuint>(savedStencil_.writeMask));
    if (!savedStencil_.testEnabled) gl().disable(GL_STENCIL_TEST);
  }
  // Decremented even when this layout was skipped, which matches the unconditional increment in
  // beginStencilClip.
  --stencilLayer;
}

void Layout::reshapeStencil() {
  if (!clippingEnabled_ || clippingMode_ != STENCIL || clippingStencil_ == nullptr) return;
  const Size& size = getContentSize();
  // A rectangle in node space covering the content size. Its green colour never shows, because the
  // stencil function fails every fragment while the shape is drawn.
  const Vec2 rectangle[4] = {Vec2(0, 0), Vec2(size.width, 0), Vec2(size.width, size.height),
                             Vec2(0, size.height)};
  const ColorRGBAF green(0, 1, 0, 1);
  clippingStencil_->clear();
  clippingStencil_->addPolygon(rectangle, 4, green, 0, green);
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  beforeScissorCommand_.initGlobalOrder(globalZOrder_);
  // The scissor box is set at draw time around the contents and restored after them.
  beforeScissorCommand_.func = [this]() { beginScissorClip(); };
  renderer->addCommand(&beforeScissorCommand_);
  ProtectedNode::visit(renderer, parentTransform, parentFlags);
  afterScissorCommand_.initGlobalOrder(globalZOrder_);
  afterScissorCommand_.func = [this]() { endScissorClip(); };
  renderer->addCommand(&afterScissorCommand_);
}

void Layout::beginScissorClip() {
  const Rect rect = clipRectInWorld();
  // The previous enable state and box are saved so that the end command can return to an enclosing
  // layout's scissor.
  scissorWasEnabled_ = gl().isEnabled(GL_SCISSOR_TEST) == GL_TRUE;
  gl().getIntegerv(GL_SCISSOR_BOX, savedScissorBox_);
  gl().enable(GL_SCISSOR_TEST);
  if (GLView* view = director_->getGLView()) {
    view->setScissorInPoints(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  }
}

void Layout::endScissorClip() {
  // An enclosing clipping layout's scissor goes on for the rest of its contents.
  if (scissorWasEnabled_) {
    gl().scissor(savedScissorBox_[0], savedScissorBox_[1], savedScissorBox_[2], savedScissorBox_[3]);
  } else {
    gl().disable(GL_SCISSOR_TEST);
  }
}

const Rect& Layout::clipRectInWorld() {
  // The rectangle is cached until onEnter or onSizeChanged marks it dirty.
  if (!clippingRectDirty_) return clippingRect_;
  // The node's own origin: node space (0, 0) is already the corner the anchor was measured from, so the
  // rectangle is the one hitTest accepts touches in.
  const Vec2 origin = convertToWorldSpace(Vec2::ZERO);
  const AffineTransform t = getNodeToWorldAffineTransform();
  // The size is scaled by the transform's a and d terms: content of 100x50 under a uniform scale
  // of 2 gives 200x100.
  const float w = contentSize_.width * t.a;
  const float h = contentSize_.height * t.d;

  clippingParent_ = nullptr;
  // Climbs only through unbroken Layout ancestors; the first ancestor that is not a layout ends
  // the climb, and the nearest clipping layout is used.
  for (Node* node = parent_; node; node = node->getParent()) {
    Layout* layout = asLayout(node);
    if (layout == nullptr) break;
    if (layout->isClippingEnabled()) {
      clippingParent_ = layout;
      break;
    }
  }

  if (clippingParent_ == nullptr) {
    clippingRect_ = Rect(origin.x, origin.y, w, h);
  } else {
    // The rectangle is overlapped with the enclosing clipping layout's own, recursively computed,
    // rectangle, so a nested clip stays inside its ancestors' clips.
    clippingRect_ = overlapRect(Rect(origin.x, origin.y, w, h), clippingParent_->clipRectInWorld());
  }
  clippingRectDirty_ = false;
  return clippingRect_;
}

void Layout::setClippingEnabled(bool enabled) {
  if (enabled == clippingEnabled_) return;
  clippingEnabled_ = enabled;
  // Only stencil mode needs a node; scissor clipping just flips the flag.
  if (clippingMode_ != STENCIL) return;
  if (enabled) {
    clippingStencil_ = DrawNode::create();
    if (clippingStencil_ == nullptr) return;
    // Retained by hand because the node is never made a child; it is entered at once if the layout
    // is already running.
    clippingStencil_->retain();
    if (running_) clippingStencil_->onEnter();
    reshapeStencil();
  } else if (clippingStencil_) {
    if (running_) clippingStencil_->onExit();
    clippingStencil_->release();
    clippingStencil_ = nullptr;
  }
}

void Layout::setClippingMode(int32_t mode) {
  if (mode == clippingMode_) return;
  const bool enabled = clippingEnabled_;
  // Clipping is turned off under the old mode, so the old mode's stencil node is released, and
  // then restored under the new mode. Going from STENCIL to SCISSOR with clipping on frees the
  // node and creates none.
  setClippingEnabled(false);
  clippingMode_ = mode;
  setClippingEnabled(enabled);
}

// ---------------------------------------------------------------------------------------------
// Background

void Layout::removeBackdropLayers(int32_t mode) {
  // Called with the mode being left: NO_COLOR removes both layers, and any other mode removes only
  // its own layer.
  if ((mode == GRADIENT || mode == NO_COLOR) && gradientLayer_) {
    removeProtectedChild(gradientLayer_, true);
    gradientLayer_ = nullptr;
  }
  if ((mode == SOLID || mode == NO_COLOR) && solidLayer_) {
    removeProtectedChild(solidLayer_, true);
    solidLayer_ = nullptr;
  }
}

void Layout::setBackdropColorMode(int32_t mode) {
  if (mode == backdropColorMode_) return;
  removeBackdropLayers(backdropColorMode_);
  backdropColorMode_ = mode;
  if (mode == SOLID) {
    solidLayer_ = LayerColor::create();
    if (solidLayer_ == nullptr) return;
    // The stored size, opacity and colours go onto the new layer, so values set before the mode
    // was chosen take effect.
    solidLayer_->setContentSize(getContentSize());
    solidLayer_->setOpacity(backdropOpacity_);
    solidLayer_->setColor(backdropColor_);
    // The colour layer sits at z -2, below the backdrop image at -1.
    addProtectedChild(solidLayer_, -2, -1);
  } else if (mode == GRADIENT) {
    gradientLayer_ = LayerGradient::create();
    if (gradientLayer_ == nullptr) return;
    gradientLayer_->setContentSize(getContentSize());
    gradientLayer_->setOpacity(backdropOpacity_);
    gradientLayer_->setStartColor(gradientStart_);
    gradientLayer_->setEndColor(gradientEnd_);
    gradientLayer_->setVector(gradientVector_);
    addProtectedChild(gradientLayer_, -2, -1);
  }
}

void Layout::setBackdropColor(const ColorRGB& color) {
  backdropColor_ = color;
  if (solidLayer_) solidLayer_->setColor(color);
}

void Layout::setBackdropGradient(const ColorRGB& start, const ColorRGB& end) {
  gradientStart_ = start;
  gradientEnd_ = end;
  if (gradientLayer_) {
    gradientLayer_->setStartColor(start);
    gradientLayer_->setEndColor(end);
  }
}

void Layout::setBackdropGradientVector(const Vec2& vector) {
  gradientVector_ = vector;
  if (gradientLayer_) gradientLayer_->setVector(vector);
}

void Layout::setBackdropOpacity(uint8_t opacity) {
  backdropOpacity_ = opacity;
  // The opacity is always stored, but it is applied only to the layer of the current mode.
  if (backdropColorMode_ == GRADIENT && gradientLayer_) gradientLayer_->setOpacity(opacity);
  if (backdropColorMode_ == SOLID && solidLayer_) solidLayer_->setOpacity(opacity);
}

void Layout::makeBackdropImage() {
  backdropImage_ = Scale9Sprite::create();
  if (backdropImage_ == nullptr) return;
  backdropImage_->setNineSliceEnabled(false);
  addProtectedChild(backdropImage_, -1, -1);
  // The image is centred in the layout and only then given the stored nine-slice setting.
  backdropImage_->setPosition(Vec2(contentSize_.width * 0.5f, contentSize_.height * 0.5f));
  backdropImage_->setNineSliceEnabled(backdropNineSlice_);
}

void Layout::setBackdropImage(const std::string& name, TextureSource source) {
  // An empty name is ignored, and any current image stays.
  if (name.empty()) return;
  if (backdropImage_ == nullptr) makeBackdropImage();
  if (backdropImage_ == nullptr) return;
  backdropImageName_ = name;
  backdropImageSource_ = source;
  if (source == TextureSource::FRAME_NAME) {
    backdropImage_->initWithFrameName(name);
  } else {
    backdropImage_->initWithFile(name);
  }
  if (backdropNineSlice_) backdropImage_->setStretchedSize(getContentSize());
  // The texture size is read after any stretch has been applied.
  backdropImageTextureSize_ = backdropImage_->getContentSize();
  backdropImage_->setPosition(Vec2(contentSize_.width * 0.5f, contentSize_.height * 0.5f));
  backdropImage_->setColor(backdropImageColor_);
  backdropImage_->setOpacity(backdropImageOpacity_);
}

void Layout::setBackdropNineSlice(bool enabled) {
  if (enabled == backdropNineSlice_) return;
  backdropNineSlice_ = enabled;
  if (backdropImage_ == nullptr) {
    makeBackdropImage();
    // A sprite created here reloads the remembered image, with its source, into the new renderer.
    if (backdropImage_ && !backdropImageName_.empty()) {
      const std::string name = backdropImageName_;
      backdropImageName_.clear();
      setBackdropImage(name, backdropImageSource_);
    }
  }
  if (backdropImage_) backdropImage_->setNineSliceEnabled(enabled);
  // The insets are reapplied, because setBackdropCapInsets pushes them to the sprite only under
  // nine-slice.
  setBackdropCapInsets(backdropCapInsets_);
}

void Layout::setBackdropCapInsets(const Rect& capInsets) {
  backdropCapInsets_ = capInsets;
  if (backdropNineSlice_ && backdropImage_) backdropImage_->resetCapInsets(capInsets);
}

// ---------------------------------------------------------------------------------------------
// Cloning

Widget* Layout::createCloneInstance() {
  return Layout::create();
}

void Layout::copyKindProperties(Widget* source) {
  auto* layout = dynamic_cast<Layout*>(source);
  if (layout == nullptr) return;
  // Nine-slice is set before the image so that the image loads stretched. Clipping is enabled
  // before the mode is set, so setClippingMode carries the enabled state over and re-creates the
  // stencil node under the new mode.
  setBackdropNineSlice(layout->backdropNineSlice_);
  setBackdropImage(layout->backdropImageName_, layout->backdropImageSource_);
  setBackdropCapInsets(layout->backdropCapInsets_);
  setBackdropColorMode(layout->backdropColorMode_);
  setBackdropColor(layout->backdropColor_);
  setBackdropGradient(layout->gradientStart_, layout->gradientEnd_);
  setBackdropOpacity(layout->backdropOpacity_);
  setBackdropGradientVector(layout->gradientVector_);
  setLayoutType(layout->layoutType_);
  setClippingEnabled(layout->clippingEnabled_);
  setClippingMode(layout->clippingMode_);
  loopFocus_ = layout->loopFocus_;
  passFocusToChild_ = layout->passFocusToChild_;
}

// ---------------------------------------------------------------------------------------------
// Focus

Widget* Layout::focusStaysAt(Widget* current) {
  // A layout passed as current is kept; otherwise the widget that holds focus globally is
  // returned.
  if (current && current->isLayout()) return current;
  return Widget::focusedWidget();
}

Widget* Layout::findNextFocusTarget(FocusDirection direction, Widget* current) {
  // One scope covers this call and every recursive search it starts; a repeated question returns
  // where the focus stands.
  FocusSearchScope scope;
  const bool passing = focusPassing_;
  if (!FocusSearchScope::firstTime(this, current, passing)) {
    focusPassing_ = false;
    return focusStaysAt(current);
  }

  // When focus is being handed in, or the layout itself holds focus: with passFocusToChild_, a
  // chosen plain widget is the answer. If the chosen child is a layout and an enclosing layout
  // exists, the question goes up, with this layout as the current widget. Without
  // passFocusToChild_, a top-level layout keeps the focus itself.
  if (passing || isFocused()) {
    Layout* parentLayout = asLayout(parent_);
    focusPassing_ = false;
    if (passFocusToChild_) {
      Widget* target = handOverFocusToChild(direction, current);
      if (target == nullptr) return nullptr;
      if (parentLayout == nullptr || !target->isLayout()) return target;
    } else if (parentLayout == nullptr) {
      return this;
    }
    parentLayout->focusPassing_ = true;
    return parentLayout->findNextFocusTarget(direction, this);
  }

  // A null current yields null. An unfocused plain widget is returned unchanged, while an
  // unfocused layout is searched from.
  if (current == nullptr || !current->isFocused()) {
    if (current == nullptr) return nullptr;
    if (!current->isLayout()) return current;
  }

  const bool vertical = layoutType_ == VERTICAL;
  const bool horizontal = layoutType_ == HORIZONTAL;
  // Only linear layouts move focus; any other type keeps it where it is.
  if (!vertical && !horizontal) return current;
  const FocusDirection nextDirection = vertical ? FocusDirection::DOWN : FocusDirection::RIGHT;
  const FocusDirection previousDirection = vertical ? FocusDirection::UP : FocusDirection::LEFT;
  if (direction == nextDirection) return nextFocusTarget(direction, current);
  if (direction == previousDirection) return previousFocusTarget(direction, current);

  // Across the layout's axis: the enclosing layout decides.
  if (!isAtContainerEnd(this, direction) || hasLoopingAncestor(current, direction)) {
    return Widget::findNextFocusTarget(direction, this);
  }
  return current;
}

Widget* Layout::handOverFocusToChild(FocusDirection direction, Widget* current) {
  // Without a focusable child, or without a plain widget to measure from, the layout keeps the focus.
  if (!hasFocusableChild() || firstPlainWidget() == nullptr) return this;
  Widget* base = Widget::focusedWidget();
  // Sets the callback from the base's position; the callback then gives a child index.
  chooseChildSearch(direction, base);
  // The index may point at a node that is not a widget; widgetChildFrom takes the next widget
  // child, wrapping to the front if needed.
  const int index = passFocusCallback_ ? passFocusCallback_(direction, base) : firstFocusableChildIndex();
  Widget* target = widgetChildFrom(index);
  // A child layout is marked as receiving focus and is asked about itself, so its own children get
  // searched.
  if (Layout* layout = dynamic_cast<Layout*>(target)) {
    layout->focusPassing_ = true;
    return layout->findNextFocusTarget(direction, layout);
  }
  Widget::moveFocus(current, target);
  return target;
}

void Layout::chooseChildSearch(FocusDirection direction, Widget* base) {
  Widget* plain = firstPlainWidget();
  if (base == nullptr || plain == nullptr) return;
  // Both are compared in world space. The reference is the first plain widget found depth-first
  // among the children.
  const Vec2 p = worldCentreOf(base);
  const Vec2 c = worldCentreOf(plain);
  bool nearest = true;
  // Example: a base at x 10 and the first plain widget at x 300. RIGHT gives nearest, entering
  // from the near side; LEFT gives farthest. For UP, nearest means the base lies below (smaller
  // y).
  switch (direction) {
    case FocusDirection::LEFT:
      nearest = p.x > c.x;
      break;
    case FocusDirection::RIGHT:
      nearest = !(p.x > c.x);
      break;
    case FocusDirection::UP:
      nearest = p.y < c.y;
      break;
    case FocusDirection::DOWN:
      nearest = p.y > c.y;
      break;
  }
  if (nearest) {
    passFocusCallback_ = [this](FocusDirection d, Widget* b) { return nearestChildIndex(d, b); };
  } else {
    passFocusCallback_ = [this](FocusDirection d, Widget* b) { return farthestChildIndex(d, b); };
  }
}

int Layout::nearestChildIndex(FocusDirection direction, Widget* base) {
  return childIndexByDistance(direction, base, true);
}

int Layout::farthestChildIndex(FocusDirection direction, Widget* base) {
  return childIndexByDistance(direction, base, false);
}

int Layout::childIndexByDistance(FocusDirection direction, Widget* base, bool nearest) {
  // A null base, or the layout itself as base, gives the first focusable child.
  if (base == nullptr || base == this) return firstFocusableChildIndex();
  // Any direction value above 3 gives index 0.
  if (static_cast<int32_t>(direction) > 3) return 0;
  const Vec2 b = worldCentreOf(base);
  float best = nearest ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
  int index = 0;
  for (std::size_t i = 0; i < children_.size(); ++i) {
    auto* widget = dynamic_cast<Widget*>(children_.at(i));
    // Only focus-enabled widget children count, and a child layout is measured by its nearest or
    // farthest descendant. Strict comparison keeps the earlier child on a tie: with nearest and
    // distances 30, 10, 10, the result is index 1. With no candidate, the result is 0.
    if (widget == nullptr || !widget->isFocusEnabled()) continue;
    Layout* layout = asLayout(widget);
    const float d = layout ? layout->distanceTo(base, nearest) : distance(worldCentreOf(widget), b);
    if (nearest ? d < best : d > best) {
      best = d;
      index = static_cast<int>(i);
    }
  }
  return index;
}

float Layout::nearestDistanceTo(Widget* base) {
  return distanceTo(base, true);
}

float Layout::farthestDistanceTo(Widget* base) {
  return distanceTo(base, false);
}

float Layout::distanceTo(Widget* base, bool nearest) {
  const Vec2 b = worldCentreOf(base);
  // With no focusable descendant, the result stays at the starting extreme, so such a layout never
  // wins a nearest search.
  float result = nearest ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
  for (Node* child : children_) {
    float d;
    if (Layout* layout = asLayout(child)) {
      d = layout->distanceTo(base, nearest);
    } else if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->isFocusEnabled()) {
      d = distance(worldCentreOf(widget), b);
    } else {
      continue;
    }
    // Compared in whole points.
    d = std::trunc(d);
    if (nearest ? d < result : d > result) result = d;
  }
  return result;
}

Vec2 Layout::worldCentreOf(Widget* widget) {
  if (widget == nullptr) return Vec2::ZERO;
  Layout* layout = asLayout(widget);
  // A layout is measured by its children's accumulated extent, not by its own content size, and
  // its centre is taken from its origin.
  const Size size = layout ? layout->accumulatedSize() : widget->getContentSize();
  return widget->convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
}

Size Layout::accumulatedSize() {
  Size total;
  int count = 0;
  for (Node* child : children_) {
    if (Layout* layout = asLayout(child)) {
      total = total + layout->accumulatedSize();
    } else if (auto* widget = dynamic_cast<Widget*>(child)) {
      // A child without a layout parameter has no margins.
      const LayoutParameter* parameter = widget->getLayoutParameter();
      // Half of each margin pair is added to the child's extent.
      const Margins margins = parameter ? parameter->margins() : Margins();
      const Size& size = widget->getContentSize();
      total = total + Size(size.width + (margins.left + margins.right) * 0.5f,
                           size.height + (margins.top + margins.bottom) * 0.5f);
      ++count;
    }
  }
  // Along the axis the children add up; across it one child's extent (their mean) is what counts. With
  // no plain widget child there is nothing to average.
  if (count > 0) {
    // Example: a vertical layout with children 100x40 and 60x40 and no margins totals 160x80. The
    // width drops by 1×(160/2), giving 80x80: heights are summed and the width is the mean. Nested
    // layouts add to the total but not to the count.
    if (layoutType_ == VERTICAL) total.width -= static_cast<float>(count - 1) * (total.width / count);
    if (layoutType_ == HORIZONTAL) total.height -= static_cast<float>(count - 1) * (total.height / count);
  }
  return total;
}

int Layout::firstFocusableChildIndex() const {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    auto* widget = dynamic_cast<Widget*>(children_.at(i));
    if (widget && widget->isFocusEnabled()) return static_cast<int>(i);
  }
  // Returns 0 when no child takes focus, the same index as the first child.
  return 0;
}

Widget* Layout::widgetChildFrom(int index) const {
  const int count = static_cast<int>(children_.size());
  // Scans from index to the end and then wraps from 0 up to index. A negative index starts at 0,
  // and an index of 5 with 3 children scans all three in the second loop. The result is null only
  // when there is no widget child at all.
  for (int i = std::max(index, 0); i < count; ++i) {
    if (auto* widget = dynamic_cast<Widget*>(children_.at(static_cast<std::size_t>(i)))) return widget;
  }
  for (int i = 0; i < std::min(index, count); ++i) {
    if (auto* widget = dynamic_cast<Widget*>(children_.at(static_cast<std::size_t>(i)))) return widget;
  }
  return nullptr;
}

Widget* Layout::firstPlainWidget() const {
  for (Node* child : children_) {
    if (Layout* layout = asLayout(child)) {
      // A child layout is searched inside but never returned itself.
      if (Widget* found = layout->firstPlainWidget()) return found;
    } else if (auto* widget = dynamic_cast<Widget*>(child)) {
      return widget;
    }
  }
  return nullptr;
}

bool Layout::hasFocusableChild() const {
  for (Node* child : children_) {
    auto* widget = dynamic_cast<Widget*>(child);
    // Looks only at direct children; a child layout counts by its own focus-enabled flag.
    if (widget && widget->isFocusEnabled()) return true;
  }
  return false;
}

Widget* Layout::nextFocusTarget(FocusDirection direction, Widget* current) {
  return stepFocus(direction, current, true);
}

Widget* Layout::previousFocusTarget(FocusDirection direction, Widget* current) {
  return stepFocus(direction, current, false);
}

Widget* Layout::stepFocus(FocusDirection direction, Widget* current, bool forward) {
  const int count = static_cast<int>(children_.size());
  // The search walks past children that do not take focus; coming back to one already passed means no
  // child takes it, and the search ends there.
  std::set<const Widget*> passed;
  Widget* candidate = nullptr;
  while (true) {
    const int index = static_cast<int>(children_.getIndex(current));
    // Moving forward needs a child after current, and moving back needs one before it.
    const bool inside = forward ? index + 1 < count : index >= 1;
    if (inside) {
      // widgetChildFrom may wrap past the end when no widget follows.
      candidate = widgetChildFrom(forward ? index + 1 : index - 1);
      if (candidate == nullptr) return current;
    } else if (loopFocus_) {
      // When looping, the search wraps to the first or last child, unless no child takes focus at
      // all.
      if (!hasFocusableChild()) return focusStaysAt(current);
      candidate = widgetChildFrom(forward ? 0 : count - 1);
    } else {
      // At the edge without looping, the enclosing search takes over, unless the edge is also the
      // end of every enclosing container and no ancestor loops that way.
      if (!isAtContainerEnd(current, direction) || hasLoopingAncestor(this, direction)) {
        return Widget::findNextFocusTarget(direction, this);
      }
      return focusStaysAt(current);
    }
    if (candidate->isFocusEnabled()) break;
    if (!passed.insert(candidate).second) return focusStaysAt(current);
    // A child that does not take focus is stepped past, and the next step starts from it.
    current = candidate;
  }

  // A layout chosen as the target is searched inside, with focus marked as being handed to it.
  if (Layout* layout = asLayout(candidate)) {
    layout->focusPassing_ = true;
    return layout->findNextFocusTarget(direction, layout);
  }
  Widget::moveFocus(current, candidate);
  return candidate;
}

bool Layout::isAtContainerEnd(Widget* widget, FocusDirection direction) {
  Node* climbing = widget;
  // Climbs while the ancestors are layouts. A layout along the axis must have the climbed node at
  // its first or last index; a layout across the axis lets the climb pass; any other layout type
  // returns false. Example: a widget at index 2 of 3 in a vertical layout passes for DOWN and
  // fails for UP.
  for (Node* parent = widget ? widget->getParent() : nullptr; parent; parent = parent->getParent()) {
    Layout* layout = asLayout(parent);
    if (layout == nullptr) return true;
    const auto index = layout->getChildren().getIndex(climbing);
    const auto last = static_cast<std::ptrdiff_t>(layout->getChildren().size()) - 1;
    const int32_t type = layout->getLayoutType();
    const bool along =
        (type == HORIZONTAL && (direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT)) ||
        (type == VERTICAL && (direction == FocusDirection::UP || direction == FocusDirection::DOWN));
    const bool across =
        (type == HORIZONTAL && (direction == FocusDirection::UP || direction == FocusDirection::DOWN)) ||
        (type == VERTICAL && (direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT));
    if (along) {
      const bool towardsStart = direction == FocusDirection::LEFT || direction == FocusDirection::UP;
      if (index != (towardsStart ? 0 : last)) return false;
    } else if (!across) {
      return false;
    }
    climbing = layout;
  }
  return true;
}

bool Layout::hasLoopingAncestor(Widget* widget, FocusDirection direction) {
  for (Node* parent = widget ? widget->getParent() : nullptr; parent; parent = parent->getParent()) {
    Layout* layout = asLayout(parent);
    if (layout == nullptr) return false;
    // The nearest looping layout ancestor decides: true only when its axis matches the direction.
    // A parent that is not a layout ends the climb with false.
    if (!layout->isLoopFocus()) continue;
    const int32_t type = layout->getLayoutType();
    if (type == VERTICAL) return direction == FocusDirection::UP || direction == FocusDirection::DOWN;
    if (type == HORIZONTAL) return direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT;
    return false;
  }
  return false;
}

}  // namespace mirelo::ui
