#pragma once

#include <memory>

#include "ioskit/InterfaceOrientation.h"
#include "ioskit/MotionManager.h"
#include "mirelo/foundation/Acceleration.h"

namespace mirelo {

class EventDispatcher;

// Receives the motion manager's accelerometer samples, turns them to the interface's orientation and hands
// them on as acceleration events. One shared instance, made on first use.
class MRAccelerometerDispatcher {
 public:
  // The name is spelled as the engine has always spelled it.
  static MRAccelerometerDispatcher* sharedAccelerometerDispather();
  // Destroys the shared instance (its updates stop); the next call to sharedAccelerometerDispather makes a
  // new one.
  static void destroyInstance();

  ~MRAccelerometerDispatcher();
  MRAccelerometerDispatcher(const MRAccelerometerDispatcher&) = delete;
  MRAccelerometerDispatcher& operator=(const MRAccelerometerDispatcher&) = delete;

  // On: samples arrive on the current (main) run loop; off: they stop.
  void setAccelerometerEnabled(bool enabled);
  void setAccelerometerInterval(float seconds);
  // One sample: stored, turned to the status bar's orientation and dispatched. A sample taken while the
  // orientation is not one of the four (no application, or an unknown value) is dropped.
  void accelerometer(const ioskit::AccelerometerData& data);

  // Turns (x, y) from the device's axes to the interface's: portrait unchanged, upside down a half turn,
  // landscape right and left a quarter turn each way. False, and (x, y) untouched, for any other orientation.
  static bool rotateToOrientation(ioskit::InterfaceOrientation orientation, double& x, double& y);

  // Where acceleration events go. The director installs a function answering its event
  // dispatcher when it starts; until one answers (null function or null answer), samples are recorded and
  // not dispatched.
  using EventDispatcherSource = EventDispatcher* (*)();
  static void setEventDispatcherSource(EventDispatcherSource source);

  // The last sample, turned to the interface's orientation.
  const Acceleration& getAcceleration() const { return acceleration_; }
  const ioskit::MotionManager& motionManager() const { return motionManager_; }

 private:
  MRAccelerometerDispatcher();

  Acceleration acceleration_;
  ioskit::MotionManager motionManager_;
};

}  // namespace mirelo
