#pragma once

#include <functional>

namespace ioskit {

// Work that must run on the main thread (player and session callbacks, timed retries) is queued here
// from any thread and run when the application's loop, or a test, calls runPending.
class MainLoop {
 public:
  using Task = std::function<void()>;
  using Clock = std::function<double()>;

  // Queues a task to run on the next runPending.
  static void post(Task task);
  // Queues a task to run on the first runPending at or after `seconds` from now on the loop's clock.
  static void postAfter(double seconds, Task task);
  // Runs every task that is due, in the order posted (timed tasks by due time); tasks posted while this
  // runs wait for the next call. Returns the number run.
  static int runPending();
  // Tasks queued and not yet run, due or not.
  static int pendingCount();
  // Seconds on the loop's clock (monotonic by default).
  static double now();
  // Replaces the clock; an empty clock restores the monotonic one. Tests use this to step time.
  static void setClock(Clock clock);
  // Drops every queued task (tests, between cases).
  static void clear();
};

}  // namespace ioskit
