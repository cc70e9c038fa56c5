#pragma once

#include <string>
#include <vector>

#include "ioskit/Bitmap.h"
#include "ioskit/InterfaceOrientation.h"
#include "ioskit/Touch.h"

namespace ioskit {

// Drives an application without a display (IOSKIT_BACKEND=headless): time moves only when asked, and
// input, life-cycle events and sensor samples are injected. Everything runs on the calling thread.
// Touches, typing and life-cycle events are delivered at once; accelerometer samples at the next refresh.
class Headless {
 public:
  static bool isActive();

  // n display refreshes of virtual time (1/60 s each), each one full main-loop pass.
  static void step(int refreshes = 1);

  // One batch of touches (locations in window points) to the key window's views.
  static void touches(TouchPhase phase, const std::vector<TouchSample>& samples);
  static void touch(TouchPhase phase, long finger, Point location) { touches(phase, {{finger, location}}); }

  // Typing on the on-screen keyboard, for the first responder while the keyboard is up: text, the
  // delete key, and an input method's composition (marked text, then committed).
  static void typeText(const std::string& text);
  static void deleteBackward();
  static void compose(const std::string& markedText);
  static void commitComposition();

  // What the window's close button does: the application quits, so no further pass draws a frame and
  // Application::run returns; Application::shutdown then runs what was posted and terminates.
  static void close();

  static bool enterBackground();
  static bool enterForeground();
  static void memoryWarning();
  static bool rotate(InterfaceOrientation orientation);
  static void injectAcceleration(double x, double y, double z);

  // Frames presented so far (by any context) and the last of them, as GL drew it.
  static unsigned long presentedFrames();
  static bool captureFrame(Bitmap& frame);
  static bool saveFrame(const std::string& pngPath);
  // The last frame with what views show above it (banner, sheets, full-screen advertisements): the screen.
  static bool captureScreen(Bitmap& screen);
  static bool saveScreen(const std::string& pngPath);
};

}  // namespace ioskit
