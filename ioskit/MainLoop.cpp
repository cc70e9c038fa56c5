/*
 * Keeps one process-wide list of queued tasks under a mutex, each stamped with a due time and a
 * posting number. postAfter takes the due time from the loop's clock. runPending moves every due
 * entry out under the lock and runs the tasks only after releasing it. Tasks may therefore post
 * again without deadlocking, and what they post waits for the next call.
 */
#include "ioskit/MainLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace ioskit {

namespace {

// A due time of -1 marks a task posted for the next pass; order breaks ties between equal due
// times.
struct Entry {
  double due;
  uint64_t order;
  MainLoop::Task task;
};

struct State {
  std::mutex mutex;
  std::vector<Entry> entries;
  uint64_t nextOrder = 0;
  MainLoop::Clock clock;
};

State& state() {
  static State* s = new State;  // outlives every static that might post during exit
  return *s;
}

double monotonicNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double clockNow(State& s) {
  return s.clock ? s.clock() : monotonicNow();
}

}  // namespace

void MainLoop::post(Task task) {
  postAfter(0.0, std::move(task));
}

void MainLoop::postAfter(double seconds, Task task) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A zero or negative delay is stored as -1, so the task sorts ahead of timed tasks that fall due
  // at non-negative clock times.
  double due = seconds > 0.0 ? clockNow(s) + seconds : -1.0;
  s.entries.push_back(Entry{due, s.nextOrder++, std::move(task)});
}

int MainLoop::runPending() {
  State& s = state();
  std::vector<Entry> due;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    double t = clockNow(s);
    auto split =
        std::stable_partition(s.entries.begin(), s.entries.end(), [t](const Entry& e) { return e.due > t; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(s.entries.end()));
    s.entries.erase(split, s.entries.end());
  }
  // Example: at t=10, A is posted with postAfter(2) and B with post. At t=13, B (due -1) runs
  // before A (due 12).
  std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (Entry& e : due) e.task();
  return static_cast<int>(due.size());
}

int MainLoop::pendingCount() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return static_cast<int>(s.entries.size());
}

double MainLoop::now() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return clockNow(s);
}

void MainLoop::setClock(Clock clock) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.clock = std::move(clock);
}

void MainLoop::clear() {
  State& s = state();
  std::vector<Entry> dropped;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // The tasks are swapped out so that their destructors run after the lock is released.
    dropped.swap(s.entries);
  }
}

}  // namespace ioskit
