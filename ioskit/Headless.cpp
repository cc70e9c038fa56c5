/*
 * Forwards test input and commands to the shared application, keyboard and motion manager, and
 * reads frames from the backend only when it is the headless one. step runs one application
 * refresh per requested refresh. Frame capture takes the backend's last presented frame, and the
 * screen variants composite the key window's overlay on top of it.
 */
#include "ioskit/Headless.h"

#include "ioskit/Application.h"
#include "ioskit/Keyboard.h"
#include "ioskit/Log.h"
#include "ioskit/MotionManager.h"
#include "ioskit/backend/Backend.h"
#include "ioskit/backend/Overlay.h"

namespace ioskit {
namespace {

Backend* headlessBackend() {
  Backend* backend = Backend::get();
  // Any other backend, or none, yields null, so under the sdl backend the frame queries answer 0
  // or false.
  return backend && backend->kind() == Backend::Kind::Headless ? backend : nullptr;
}

}  // namespace

bool Headless::isActive() {
  return headlessBackend() != nullptr;
}

void Headless::step(int refreshes) {
  if (!isActive()) {
    log("Headless: stepping needs IOSKIT_BACKEND=headless");
    return;
  }
  // A count of zero or less does nothing.
  for (int i = 0; i < refreshes; ++i) Application::refreshOnce();
}

void Headless::touches(TouchPhase phase, const std::vector<TouchSample>& samples) {
  // With no shared application, touches, close and memory warnings are dropped, and the life-cycle
  // and rotation calls return false.
  if (Application* app = Application::shared()) app->dispatchTouches(phase, samples);
}

void Headless::typeText(const std::string& text) {
  Keyboard::shared().insertText(text);
}

void Headless::deleteBackward() {
  Keyboard::shared().deleteBackward();
}

void Headless::compose(const std::string& markedText) {
  Keyboard::shared().setMarkedText(markedText);
}

void Headless::commitComposition() {
  Keyboard::shared().unmarkText();
}

void Headless::close() {
  if (Application* app = Application::shared()) app->quit();
}

bool Headless::enterBackground() {
  Application* app = Application::shared();
  return app && app->enterBackground();
}

bool Headless::enterForeground() {
  Application* app = Application::shared();
  return app && app->enterForeground();
}

void Headless::memoryWarning() {
  if (Application* app = Application::shared()) app->receiveMemoryWarning();
}

bool Headless::rotate(InterfaceOrientation orientation) {
  Application* app = Application::shared();
  return app && app->rotateTo(orientation);
}

void Headless::injectAcceleration(double x, double y, double z) {
  MotionManager::deliverSample(x, y, z);
}

unsigned long Headless::presentedFrames() {
  Backend* backend = headlessBackend();
  return backend ? backend->presentedFrames() : 0;
}

bool Headless::captureFrame(Bitmap& frame) {
  Backend* backend = headlessBackend();
  return backend && backend->capture(frame);
}

bool Headless::saveFrame(const std::string& pngPath) {
  Bitmap frame;
  // False when no frame could be captured, in which case no file is written, or when the PNG could
  // not be written.
  return captureFrame(frame) && frame.writePNG(pngPath);
}

bool Headless::captureScreen(Bitmap& screen) {
  if (!captureFrame(screen)) return false;
  // The overlay is composited into the caller's bitmap after the capture, and since compositing
  // reports no failure, success depends only on the capture.
  Overlay::compositeKeyWindow(screen);
  return true;
}

bool Headless::saveScreen(const std::string& pngPath) {
  Bitmap screen;
  return captureScreen(screen) && screen.writePNG(pngPath);
}

}  // namespace ioskit
