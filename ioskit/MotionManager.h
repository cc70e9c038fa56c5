#pragma once

#include <functional>
#include <memory>

namespace ioskit {

class RunLoop;

struct AccelerometerData {
  double x = 0, y = 0, z = 0;  // in g
  double timestamp = 0;        // seconds of the platform clock
};

// The accelerometer. Samples are handed to the handler on the run loop given at start (as an operation
// queue would), one pass after they arrive. There is no sensor on a desktop: the headless backend injects
// samples (Headless::injectAcceleration); with the sdl backend none arrive.
class MotionManager {
 public:
  using Handler = std::function<void(const AccelerometerData&)>;

  MotionManager();
  ~MotionManager();
  MotionManager(const MotionManager&) = delete;
  MotionManager& operator=(const MotionManager&) = delete;

  double accelerometerUpdateInterval() const;
  // Positive intervals only; others are refused (logged).
  void setAccelerometerUpdateInterval(double seconds);
  bool isAccelerometerAvailable() const;
  bool isAccelerometerActive() const;
  void startAccelerometerUpdates(RunLoop& queue, Handler handler);
  void stopAccelerometerUpdates();

  // Hands a sample to every active manager (through its run loop).
  static void deliverSample(double x, double y, double z);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace ioskit
