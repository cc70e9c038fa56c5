/*
 * Keeps the on-screen keyboard's up or down state, works out its frame from the main screen's
 * size, and posts each change through the default notification centre. show and hide read the
 * frame once before and once after flipping visible_, so each notification carries both ends of
 * the slide. post passes both frames through reportedFrame and packs them as four-real arrays,
 * which rectFromUserInfo reads back. The typing methods reach the first responder only while the
 * keyboard is up, and only if that responder is a TextInput.
 */
#include "ioskit/Keyboard.h"

#include "ioskit/Application.h"
#include "ioskit/Device.h"
#include "ioskit/Screen.h"
#include "ioskit/TextInput.h"
#include "ioskit/View.h"
#include "ioskit/foundation/NotificationCenter.h"

namespace ioskit {

namespace {

// The order x, y, width, height must match the order rectFromUserInfo reads the four elements back
// in.
PlistValue rectValue(Rect r) {
  return PlistValue::array({PlistValue::real(r.origin.x), PlistValue::real(r.origin.y),
                            PlistValue::real(r.size.width), PlistValue::real(r.size.height)});
}

// Null when nothing is first responder or the responder takes no text; callers then drop the
// input.
TextInput* typingTarget() {
  return dynamic_cast<TextInput*>(View::firstResponder());
}

// A frame in the interface's own coordinates as the platform reports it: before system 8, in the screen's
// fixed coordinates (those of the device held upright, whatever the interface's orientation); from 8 on,
// unchanged.
Rect reportedFrame(Rect r) {
  if (Device::compareVersions(Device::current().systemVersion(), "8.0") >= 0) return r;
  const Application* application = Application::shared();
  // With no application there is no status-bar orientation to undo, so the frame is returned as
  // given.
  if (!application) return r;
  const Size interface = Screen::main().bounds().size;
  const Point o = r.origin;
  const Size s = r.size;
  switch (application->statusBarOrientation()) {
    case InterfaceOrientation::PortraitUpsideDown:
      // A half turn mirrors both axes: in a 320x568 interface, {0, 352, 320, 216} becomes {0, 0,
      // 320, 216}.
      return Rect{{interface.width - o.x - s.width, interface.height - o.y - s.height}, s};
    case InterfaceOrientation::LandscapeRight:  // the device's top edge on the left
      // A quarter turn swaps the axes and the sides: on a 568x320 screen, the up frame {0, 158,
      // 568, 162} becomes {0, 0, 162, 568}, a strip along the left of the upright 320x568 screen.
      return Rect{{interface.height - o.y - s.height, o.x}, {s.height, s.width}};
    case InterfaceOrientation::LandscapeLeft:  // the device's top edge on the right
      // The same frame becomes {158, 0, 162, 568}, a strip along the right edge of the upright
      // 320-wide screen.
      return Rect{{o.y, interface.width - o.x - s.width}, {s.height, s.width}};
    default:
      return r;
  }
}

}  // namespace

Keyboard& Keyboard::shared() {
  static Keyboard keyboard;
  return keyboard;
}

Rect Keyboard::frame() const {
  const Size screen = Screen::main().bounds().size;
  // On a 568x320 screen (wider than tall) the height is 162, so the up frame's top is 158 and the
  // down frame's top is 320, just below the bottom edge.
  const double height = screen.width > screen.height ? kLandscapeHeight : kPortraitHeight;
  const double top = visible_ ? screen.height - height : screen.height;
  return Rect{{0, top}, {screen.width, height}};
}

void Keyboard::show() {
  if (visible_) return;
  // The frame read before visible_ flips is the down frame and the one read after is the up frame.
  // A second show returns early, so it posts nothing twice.
  const Rect down = frame();
  visible_ = true;
  const Rect up = frame();
  post(kWillShowNotification, down, up);
  post(kDidShowNotification, down, up);
}

void Keyboard::hide() {
  if (!visible_) return;
  const Rect up = frame();
  visible_ = false;
  const Rect down = frame();
  post(kWillHideNotification, up, down);
  post(kDidHideNotification, up, down);
}

void Keyboard::post(const char* name, Rect begin, Rect end) {
  PlistValue info = PlistValue::dictionary();
  info.set(kFrameBeginUserInfoKey, rectValue(reportedFrame(begin)));
  info.set(kFrameEndUserInfoKey, rectValue(reportedFrame(end)));
  info.set(kAnimationDurationUserInfoKey, PlistValue::real(kAnimationDuration));
  NotificationCenter::defaultCenter().post(name, this, std::move(info));
}

void Keyboard::insertText(const std::string& text) {
  if (!visible_ || text.empty()) return;
  if (TextInput* input = typingTarget()) input->insertText(text);
}

void Keyboard::deleteBackward() {
  if (!visible_) return;
  if (TextInput* input = typingTarget()) input->deleteBackward();
}

void Keyboard::setMarkedText(const std::string& text) {
  if (!visible_) return;
  // The caret goes at the end of the marked text, counted in bytes of the string: "ab" selects the
  // empty range {2, 2}.
  const long length = static_cast<long>(text.size());
  if (TextInput* input = typingTarget()) input->setMarkedText(text, TextRange{{length}, {length}});
}

void Keyboard::unmarkText() {
  if (!visible_) return;
  if (TextInput* input = typingTarget()) input->unmarkText();
}

Rect Keyboard::rectFromUserInfo(const PlistValue& userInfo, const char* key) {
  const PlistValue* value = userInfo.find(key);
  // A missing key, or a value of any length other than four, gives the zero rectangle.
  if (!value || value->asArray().size() != 4) return Rect{};
  const PlistValue::Array& v = value->asArray();
  return Rect{{v[0].asReal(), v[1].asReal()}, {v[2].asReal(), v[3].asReal()}};
}

}  // namespace ioskit
