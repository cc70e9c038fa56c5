#pragma once

namespace mirelo {

// The time the director measures its frames by: the platform's one clock, in seconds. It is virtual on
// the headless backend, where time moves only when the run is stepped, so runs repeat exactly.
class Clock {
 public:
  static double now();
};

}  // namespace mirelo
