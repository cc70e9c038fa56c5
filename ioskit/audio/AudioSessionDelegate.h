#pragma once

namespace ioskit {

// Receives the session's interruption callbacks on the main loop.
class AudioSessionDelegate {
 public:
  virtual ~AudioSessionDelegate() = default;
  virtual void beginInterruption() = 0;
  virtual void endInterruption() = 0;
};

}  // namespace ioskit
