/*
 * Maps the physical frame onto the design resolution the scene is laid out in, and turns platform
 * touches into engine touch events. updateDesignResolutionSize derives per-axis scales and a
 * centred viewport from frame size, design size and fit policy, then pushes the design size into
 * the Director. Viewport, scissor and touch conversions all reuse those scales and that origin.
 * Touches live in one process-wide slot table shared by every view: begin takes a free slot and a
 * new Touch, move updates it, and end or cancel empties the slot, dispatches, then releases the
 * Touch.
 */
#include "mirelo/platform/GLView.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventTouch.h"
#include "mirelo/foundation/Touch.h"
#include "mirelo/render/GLFunctions.h"
#include "mirelo/scene/Director.h"

namespace mirelo {

namespace {

// Shared by all views; GLViewImpl::convertAttributes reads it when a full-screen view is built.
GLContextAttributes contextAttributes;

// The engine's 15 touch slots. A slot owns the reference of its Touch; the id map ties a platform touch to
// its slot from began to ended or cancelled.
struct TouchSlotTable {
  Touch* slots[GLView::kMaxTouches] = {};
  // Bit i set means slots[i] is taken.
  unsigned int usedMask = 0;
  // Keyed by platform touch id; an id stays here from begin until end or cancel.
  std::map<intptr_t, int> idToSlot;
};

TouchSlotTable& touchTable() {
  static TouchSlotTable table;
  return table;
}

int takeFreeSlot() {
  TouchSlotTable& table = touchTable();
  // The lowest free index wins: with mask 0b11 (slots 0 and 1 taken) the next touch gets slot 2.
  for (int i = 0; i < GLView::kMaxTouches; ++i) {
    if (!(table.usedMask & (1u << i))) {
      table.usedMask |= 1u << i;
      return i;
    }
  }
  return -1;
}

void dispatchTouches(EventTouch& event) {
  Director* director = Director::getInstance();
  // With no dispatcher the event is dropped; end and cancel still release their touches
  // afterwards.
  if (EventDispatcher* dispatcher = director->getEventDispatcher()) dispatcher->dispatchEvent(&event);
}

}  // namespace

GLView::~GLView() = default;

void GLView::setGLContextAttributes(const GLContextAttributes& attributes) {
  contextAttributes = attributes;
}
GLContextAttributes GLView::getGLContextAttributes() {
  return contextAttributes;
}

void GLView::setFrameSize(float width, float height) {
  frameSize_ = Size(width, height);
  // The design size resets to the frame and scales are not recomputed, so setDesignResolutionSize
  // must follow to apply a policy again.
  designResolutionSize_ = frameSize_;
}

void GLView::setDesignResolutionSize(float width, float height, DesignFitPolicy policy) {
  // A zero dimension would divide by zero in the scales, so the call is ignored and the old size
  // and policy remain.
  if (width == 0.0f || height == 0.0f) return;
  designResolutionSize_ = Size(width, height);
  resolutionPolicy_ = policy;
  updateDesignResolutionSize();
}

void GLView::updateDesignResolutionSize() {
  // The negated comparisons also reject NaN; nothing, the Director included, changes until both
  // sizes are positive.
  if (!(frameSize_.width > 0) || !(frameSize_.height > 0) || !(designResolutionSize_.width > 0) ||
      !(designResolutionSize_.height > 0)) {
    return;
  }
  scaleX_ = frameSize_.width / designResolutionSize_.width;
  scaleY_ = frameSize_.height / designResolutionSize_.height;
  switch (resolutionPolicy_) {
    case DesignFitPolicy::COVER:
      // Example: frame 1136x640 with design 960x640 gives scales 1.183 and 1.0; COVER uses 1.183
      // for both, CONTAIN uses 1.0.
      scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
      break;
    case DesignFitPolicy::CONTAIN:
      scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
      break;
    case DesignFitPolicy::FIXED_HEIGHT:
      scaleX_ = scaleY_;
      // With the same example the scale is 1.0 and the design width becomes 1136; ceil keeps the
      // design width covering the whole frame.
      designResolutionSize_.width = std::ceil(frameSize_.width / scaleX_);
      break;
    case DesignFitPolicy::FIXED_WIDTH:
      scaleY_ = scaleX_;
      designResolutionSize_.height = std::ceil(frameSize_.height / scaleY_);
      break;
    default:
      break;
  }
  const float viewPortW = designResolutionSize_.width * scaleX_;
  const float viewPortH = designResolutionSize_.height * scaleY_;
  // Centres the scaled design area: under CONTAIN above the viewport is 960x640 at x 88, and under
  // COVER the origin goes negative.
  viewPortRect_ =
      Rect((frameSize_.width - viewPortW) / 2, (frameSize_.height - viewPortH) / 2, viewPortW, viewPortH);

  Director* director = Director::getInstance();
  // The Director's field is written directly, then its stats label and GL defaults are rebuilt for
  // the new size.
  director->winSizeInPoints_ = designResolutionSize_;
  director->createStatsLabel();
  director->setGLDefaultValues();
}

Size GLView::getVisibleSize() const {
  if (resolutionPolicy_ == DesignFitPolicy::COVER) {
    // Under COVER only part of the design area shows: 1136/1.183 by 640/1.183 is about 960 by 541.
    return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
  }
  return designResolutionSize_;
}

Vec2 GLView::getVisibleOrigin() const {
  if (resolutionPolicy_ == DesignFitPolicy::COVER) {
    // Centres the visible part inside the design area: (640 - 541) / 2 is about 49.5 in y for the
    // example.
    return Vec2((designResolutionSize_.width - frameSize_.width / scaleX_) / 2,
                (designResolutionSize_.height - frameSize_.height / scaleY_) / 2);
  }
  return Vec2(0, 0);
}

Rect GLView::getVisibleRect() const {
  const Vec2 origin = getVisibleOrigin();
  const Size size = getVisibleSize();
  return Rect(origin.x, origin.y, size.width, size.height);
}

void GLView::setViewportInPoints(float x, float y, float w, float h) {
  // Design units to pixels: scale, then shift by the viewport origin; the casts truncate toward
  // zero.
  gl().viewport(static_cast<GLint>(x * scaleX_ + viewPortRect_.origin.x),
                static_cast<GLint>(y * scaleY_ + viewPortRect_.origin.y), static_cast<GLsizei>(w * scaleX_),
                static_cast<GLsizei>(h * scaleY_));
}

void GLView::setScissorInPoints(float x, float y, float w, float h) {
  gl().scissor(static_cast<GLint>(x * scaleX_ + viewPortRect_.origin.x),
               static_cast<GLint>(y * scaleY_ + viewPortRect_.origin.y), static_cast<GLsizei>(w * scaleX_),
               static_cast<GLsizei>(h * scaleY_));
}

bool GLView::isScissorEnabled() {
  return gl().isEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

Rect GLView::getScissorRect() const {
  GLfloat box[4] = {0, 0, 0, 0};
  gl().getFloatv(GL_SCISSOR_BOX, box);
  // The inverse of setScissorInPoints, read back from GL state, so rounding of the integer box
  // shows in the result.
  return Rect((box[0] - viewPortRect_.origin.x) / scaleX_, (box[1] - viewPortRect_.origin.y) / scaleY_,
              box[2] / scaleX_, box[3] / scaleY_);
}

Touch* GLView::getTouchInSlot(int slot) {
  if (slot < 0 || slot >= kMaxTouches) return nullptr;
  return touchTable().slots[slot];
}

unsigned int GLView::getUsedTouchSlots() {
  return touchTable().usedMask;
}

void GLView::resetTouchSlots() {
  TouchSlotTable& table = touchTable();
  for (Touch*& touch : table.slots) {
    // Drops each slot's reference without dispatching any end event.
    if (touch) touch->release();
    touch = nullptr;
  }
  table.usedMask = 0;
  table.idToSlot.clear();
}

void GLView::handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) {
  if (num <= 0 || !ids || !xs || !ys) return;
  TouchSlotTable& table = touchTable();
  EventTouch event;
  for (int i = 0; i < num; ++i) {
    // An id already live is skipped, so a repeated begin does not take a second slot.
    if (table.idToSlot.count(ids[i])) continue;
    const int slot = takeFreeSlot();
    // Such a touch never gets an id entry, so its later move, end and cancel are skipped too.
    if (slot < 0) continue;  // all 15 in use: this touch is ignored for its whole life
    auto* touch = new Touch();
    // Pixels to design units: subtract the viewport origin, divide by the scale; with origin x 88
    // and scale 1, x 100 becomes 12. The slot holds the reference from new.
    touch->setTouchInfo(slot, (xs[i] - viewPortRect_.origin.x) / scaleX_,
                        (ys[i] - viewPortRect_.origin.y) / scaleY_);
    table.slots[slot] = touch;
    table.idToSlot.emplace(ids[i], slot);
    event.addTouch(touch);
  }
  // Nothing to report when every touch was a duplicate or found no free slot.
  if (event.getTouches().empty()) return;
  event.setEventCode(EventTouch::Phase::Began);
  dispatchTouches(event);
}

void GLView::handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]) {
  if (num <= 0 || !ids || !xs || !ys) return;
  TouchSlotTable& table = touchTable();
  EventTouch event;
  for (int i = 0; i < num; ++i) {
    auto found = table.idToSlot.find(ids[i]);
    if (found == table.idToSlot.end()) continue;
    Touch* touch = table.slots[found->second];
    // An id whose slot is empty is inconsistent: skip it, the rest of the batch still counts.
    if (!touch) continue;
    touch->setTouchInfo(found->second, (xs[i] - viewPortRect_.origin.x) / scaleX_,
                        (ys[i] - viewPortRect_.origin.y) / scaleY_);
    event.addTouch(touch);
  }
  if (event.getTouches().empty()) return;
  event.setEventCode(EventTouch::Phase::Moved);
  dispatchTouches(event);
}

void GLView::handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]) {
  handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::Phase::Ended), num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]) {
  handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::Phase::Cancelled), num, ids, xs, ys);
}

void GLView::handleTouchesOfEndOrCancel(int eventCode, int num, const intptr_t ids[], const float xs[],
                                        const float ys[]) {
  if (num <= 0 || !ids || !xs || !ys) return;
  TouchSlotTable& table = touchTable();
  EventTouch event;
  for (int i = 0; i < num; ++i) {
    auto found = table.idToSlot.find(ids[i]);
    if (found == table.idToSlot.end()) continue;
    const int slot = found->second;
    Touch* touch = table.slots[slot];
    if (!touch) {
      // Inconsistent: forget the stale id and carry on with the others, so the touches taken out of their
      // slots earlier in this batch are still dispatched and released.
      table.idToSlot.erase(found);
      continue;
    }
    touch->setTouchInfo(slot, (xs[i] - viewPortRect_.origin.x) / scaleX_,
                        (ys[i] - viewPortRect_.origin.y) / scaleY_);
    event.addTouch(touch);
    // Slot, mask bit and id are cleared before dispatch, so listeners already see the slot free;
    // the event's list keeps the Touch reachable until the release below.
    table.slots[slot] = nullptr;
    table.usedMask &= ~(1u << slot);
    table.idToSlot.erase(found);
  }
  if (event.getTouches().empty()) return;
  event.setEventCode(static_cast<EventTouch::Phase>(eventCode));
  dispatchTouches(event);
  // Drops the reference the slot held, after listeners have seen the touch.
  for (Touch* touch : event.getTouches()) touch->release();
}

}  // namespace mirelo
