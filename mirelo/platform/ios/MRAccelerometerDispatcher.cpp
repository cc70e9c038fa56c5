/*
 * Turns raw accelerometer samples into acceleration events in the interface's orientation. Once
 * updates are enabled, the motion manager calls accelerometer on the current run loop; it reads
 * the status bar orientation, rotates x and y with rotateToOrientation, records the result and
 * dispatches an event through whatever dispatcher the installed source answers. The shared
 * instance and the source are file-level statics, so a source set before or after the instance is
 * made applies to it.
 */
#include "mirelo/platform/ios/MRAccelerometerDispatcher.h"

#include "ioskit/Application.h"
#include "ioskit/RunLoop.h"
#include "mirelo/foundation/EventAcceleration.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/Log.h"

namespace mirelo {

namespace {
MRAccelerometerDispatcher* sharedDispatcher = nullptr;
MRAccelerometerDispatcher::EventDispatcherSource dispatcherSource = nullptr;
}  // namespace

void MRAccelerometerDispatcher::setEventDispatcherSource(EventDispatcherSource source) {
  dispatcherSource = source;
}

MRAccelerometerDispatcher* MRAccelerometerDispatcher::sharedAccelerometerDispather() {
  if (!sharedDispatcher) sharedDispatcher = new MRAccelerometerDispatcher();
  return sharedDispatcher;
}

void MRAccelerometerDispatcher::destroyInstance() {
  delete sharedDispatcher;
}

MRAccelerometerDispatcher::MRAccelerometerDispatcher() {
  // 0.02 seconds between samples, 50 per second, until setAccelerometerInterval changes it.
  motionManager_.setAccelerometerUpdateInterval(0.02);
}

MRAccelerometerDispatcher::~MRAccelerometerDispatcher() {
  motionManager_.stopAccelerometerUpdates();
  // Clearing the pointer here lets destroyInstance use a plain delete, and lets the next
  // sharedAccelerometerDispather make a new instance.
  if (sharedDispatcher == this) sharedDispatcher = nullptr;
}

void MRAccelerometerDispatcher::setAccelerometerEnabled(bool enabled) {
  if (enabled) {
    // The callback captures this; the destructor stops the updates before the object goes.
    motionManager_.startAccelerometerUpdates(
        ioskit::RunLoop::current(), [this](const ioskit::AccelerometerData& data) { accelerometer(data); });
  } else {
    motionManager_.stopAccelerometerUpdates();
  }
}

void MRAccelerometerDispatcher::setAccelerometerInterval(float seconds) {
  motionManager_.setAccelerometerUpdateInterval(seconds);
}

bool MRAccelerometerDispatcher::rotateToOrientation(ioskit::InterfaceOrientation orientation, double& x,
                                                    double& y) {
  // Copies are needed because x is overwritten before y is computed from the old x.
  double ax = x, ay = y;
  switch (orientation) {
    case ioskit::InterfaceOrientation::Portrait:
      return true;
    case ioskit::InterfaceOrientation::PortraitUpsideDown:
      // A half turn: both axes change sign (they do not swap).
      x = -ax;
      y = -ay;
      return true;
    case ioskit::InterfaceOrientation::LandscapeRight:
      // Example: (0.5, 0.2) becomes (-0.2, 0.5); LandscapeLeft would give (0.2, -0.5).
      x = -ay;
      y = ax;
      return true;
    case ioskit::InterfaceOrientation::LandscapeLeft:
      x = ay;
      y = -ax;
      return true;
    default:
      return false;
  }
}

void MRAccelerometerDispatcher::accelerometer(const ioskit::AccelerometerData& data) {
  ioskit::Application* application = ioskit::Application::shared();
  auto orientation =
      application ? application->statusBarOrientation() : ioskit::InterfaceOrientation::Unknown;
  double x = data.x, y = data.y;
  if (!rotateToOrientation(orientation, x, y)) {
    // The interface is in no orientation the axes can be turned to; a sample with the wrong axes would be
    // worse than none.
    logMessage("Accelerometer sample dropped: unknown interface orientation %d",
               static_cast<int>(orientation));
    return;
  }
  // Only a sample that passed the rotation replaces the stored one, so getAcceleration keeps the
  // last good sample across dropped ones.
  acceleration_ = Acceleration(x, y, data.z, data.timestamp);
  // The source is asked again for each sample, so a dispatcher installed later takes effect on the
  // next sample.
  EventDispatcher* dispatcher = dispatcherSource ? dispatcherSource() : nullptr;
  if (!dispatcher) return;
  EventAcceleration event(acceleration_);
  dispatcher->dispatchEvent(&event);
}

}  // namespace mirelo
